/*
 * Checks the window that logs the sending of a letter, with its progress bar and abort button. A
 * test builds the window without a parent, calls its methods directly and compares what the child
 * widgets then show. The log exists in two forms that must agree: Text() with CRLF line ends, and
 * the text box with plain newlines. Adding and clearing do not bring the window up, so tests that
 * need real clicks or line layout call show() first.
 */
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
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
        // Each line goes in front of the text so far together with its own CRLF: "a", then
        // "b\r\na", then "c\r\nb\r\na", each with a final CRLF.
        QTest::newRow("newest first") << QStringList{"a", "b", "c"} << "c\r\nb\r\na\r\n";
        // An empty line still contributes its CRLF, so the log begins with a blank line.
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
        // QPlainTextEdit hands its text back with "\n" between lines, so the expected log is
        // converted first. replace() changes the string in place, hence the copy.
        QCOMPARE(box->toPlainText(), QString(log).replace("\r\n", "\n"));
        // With the cursor at the start, the newest line stays in view; the box has no scroll bars
        // to reach it otherwise.
        QCOMPARE(box->textCursor().position(), 0);
        QVERIFY(!window.isVisible());
    }

    void clearEmptiesTheLog() {
        frmStatus window(nullptr);
        window.Add("old");
        window.CLear();
        QCOMPARE(window.Text(), QString());
        // Adding after a clear shows that nothing of the old log is kept behind the emptied text.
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
        // Read-only text can still be selected with the mouse, so a user can copy from the log.
        QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The log takes the colour of the window's buttons in place of the usual background of an
        // input box.
        QCOMPARE(box->palette().color(QPalette::Base), window.palette().color(QPalette::Button));
        QCOMPARE(box->font().pointSizeF(), 8.25);
        // What is asked for, not what the machine's fonts give: Qt may call a monospaced font
        // proportional.
        QVERIFY(box->font().fixedPitch());
        QCOMPARE(box->font().styleHint(), QFont::TypeWriter);
        // The window's condensed controls font does not reach the log.
        QCOMPARE(box->font().stretch(), int(QFont::Unstretched));
        QCOMPARE(box->toPlainText(), QString());
    }

    void progressBarAndAbortButtonStandAboveTheLog() {
        frmStatus window(nullptr);
        auto* bar = window.findChild<QProgressBar*>("ProgressBar1");
        auto* abort = window.findChild<QPushButton*>("CommandAbort");
        QCOMPARE(bar->geometry(), TwipsRect(120, 600, 5535, 375));
        QCOMPARE(abort->geometry(), TwipsRect(5775, 600, 1320, 375));
        // In twips the button ends at 600 + 375 = 975 and the log starts at 1560. The bar ends at
        // 120 + 5535 = 5655, which leaves 120 before the button at 5775.
        QVERIFY(abort->geometry().bottom() < TextBox(window)->geometry().top());
        QCOMPARE(abort->text(), QString("Прервать"));
        QCOMPARE(bar->value(), 0);
        QVERIFY(!abort->isEnabled());
    }

    void progressShowsTheShareSent_data() {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << 0;
        QTest::newRow("a third") << qint64(1) << qint64(3) << 33;
        QTest::newRow("all") << qint64(1000) << qint64(1000) << 100;
        // Both counts exceed the largest int, while QProgressBar holds ints, so the share has to
        // be worked out in 64 bits: 3 GiB of 4 GiB is 75. The operands are made qint64 before the
        // shift because 3 << 30 would overflow an int.
        QTest::newRow("beyond 2 GiB") << (qint64(3) << 30) << (qint64(4) << 30) << 75;
    }
    void progressShowsTheShareSent() {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(int, shown);
        frmStatus window(nullptr);
        window.SetProgress(sent, total);
        QCOMPARE(window.findChild<QProgressBar*>("ProgressBar1")->value(), shown);
        // Clearing resets the bar as well as the text, so the next letter starts from 0.
        window.CLear();
        QCOMPARE(window.findChild<QProgressBar*>("ProgressBar1")->value(), 0);
    }

    void abortButtonAsksToAbort() {
        frmStatus window(nullptr);
        window.show();
        QSignalSpy clicked(&window, &frmStatus::AbortClicked);
        auto* abort = window.findChild<QPushButton*>("CommandAbort");
        // The button starts out disabled, so it must be enabled before a click can have any
        // effect.
        window.SetAbortEnabled(true);
        QTest::mouseClick(abort, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        window.SetAbortEnabled(false);
        QTest::mouseClick(abort, Qt::LeftButton);
        // The count is still 1 because a disabled button ignores the click.
        QCOMPARE(clicked.count(), 1);
    }

    void longLineWraps() {
        frmStatus window(nullptr);
        window.show();
        // The run has no spaces, so it can wrap only by breaking inside the word.
        window.Add(QString(400, 'x'));
        QPlainTextEdit* box = TextBox(window);
        // QPlainTextEdit's layout measures document height in lines, not pixels. The check on the
        // first block then shows that the added line itself was split, apart from the newline that
        // follows it.
        QVERIFY(box->document()->documentLayout()->documentSize().height() > 1);
        QVERIFY(box->document()->firstBlock().layout()->lineCount() > 1);
    }

  private:
    // The assertion stops a debug build at once if the box is renamed; in a release build it is
    // compiled out.
    static QPlainTextEdit* TextBox(const frmStatus& window) {
        auto* box = window.findChild<QPlainTextEdit*>("Text1");
        Q_ASSERT(box);
        return box;
    }
};

}  // namespace quillpost

QUILLPOST_WIDGET_TEST_MAIN(quillpost::FrmStatusTest)

#include "frm_status_test.moc"
