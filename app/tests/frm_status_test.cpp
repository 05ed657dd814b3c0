#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "app/frm_status.h"
#include "app/tests/widget_test_main.h"
#include "app/twips.h"

namespace quillpost {

class FrmStatusTest : public QObject {
    Q_OBJECT

  private slots:
    void addPutsNewestFirstWithCrLf_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("log");
        QTest::newRow("one line") << QStringList{"a"} << "a\r\n";
        QTest::newRow("newest first") << QStringList{"a", "b", "c"} << "c\r\nb\r\na\r\n";
        QTest::newRow("empty line on top") << QStringList{"a", ""} << "\r\na\r\n";
    }
    void addPutsNewestFirstWithCrLf() {
        QFETCH(QStringList, lines);
        QFETCH(QString, log);
        frmStatus window(nullptr);
        for (const QString& line : lines) {
            window.Add(line);
        }
        QCOMPARE(window.Text(), log);
        QPlainTextEdit* box = TextBox(window);
        QCOMPARE(box->toPlainText(), QString(log).replace("\r\n", "\n"));
        QCOMPARE(box->textCursor().position(), 0);
        QVERIFY(!window.isVisible());
    }

    void clearEmptiesTheLog() {
        frmStatus window(nullptr);
        window.Add("old");
        window.CLear();
        QCOMPARE(window.Text(), QString());
        window.Add("x");
        QCOMPARE(window.Text(), QString("x\r\n"));
        QVERIFY(!window.isVisible());
    }

    void windowLooksAsDesigned() {
        frmStatus window(nullptr);
        QCOMPARE(window.windowTitle(), QString("Отправка письма"));
        QCOMPARE(window.size(), TwipsSize(7230, 5325));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

        QPlainTextEdit* box = TextBox(window);
        QCOMPARE(box->geometry(), TwipsRect(120, 1560, 6975, 3615));
        QVERIFY(box->isReadOnly());
        QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->palette().color(QPalette::Base), window.palette().color(QPalette::Button));
        QCOMPARE(box->font().pointSizeF(), 8.25);
        QVERIFY(QFontInfo(box->font()).fixedPitch());
        QCOMPARE(box->toPlainText(), QString());
    }

    void longLineWraps() {
        frmStatus window(nullptr);
        window.show();
        window.Add(QString(400, 'x'));
        QPlainTextEdit* box = TextBox(window);
        QVERIFY(box->document()->documentLayout()->documentSize().height() > 1);
        QVERIFY(box->document()->firstBlock().layout()->lineCount() > 1);
    }

  private:
    static QPlainTextEdit* TextBox(const frmStatus& window) {
        auto* box = window.findChild<QPlainTextEdit*>("Text1");
        Q_ASSERT(box);
        return box;
    }
};

}  // namespace quillpost

QUILLPOST_WIDGET_TEST_MAIN(quillpost::FrmStatusTest)

#include "frm_status_test.moc"
