#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "app/socket_control_ui/frm_about_portwell.h"
#include "app/socket_control_ui/png_portwell.h"
#include "app/tests/widget_test_main.h"
#include "app/twips.h"

namespace quillpost {

class SocketControlUiTest : public QObject {
    Q_OBJECT

  private slots:
    void propertyPageShowsItsFields_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("Text1(0)") << 0 << "Remote&Host" << TwipsRect(1530, 645, 2400, 285) << "";
        QTest::newRow("Text1(1)") << 1 << "RemoteP&ort" << TwipsRect(1530, 1125, 1455, 285) << "0";
        QTest::newRow("Text1(2)") << 2 << "&LocalPort" << TwipsRect(1530, 1605, 1455, 285) << "0";
    }
    void propertyPageShowsItsFields() {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        png_Portwell page;
        page.show();
        auto* field = page.findChild<QLineEdit*>(QString("Text1(%1)").arg(index));
        QVERIFY(field);
        QCOMPARE(field->geometry(), place);
        QCOMPARE(field->text(), text);
        auto* caption = page.findChild<QLabel*>(QString("Label(%1)").arg(index));
        QCOMPARE(caption->text(), label);
        QCOMPARE(caption->buddy(), field);
        QCOMPARE(caption->pos(), QPoint(TwipsToPixels(195), place.top()));
    }

    void propertyPageLooksAsDesigned() {
        png_Portwell page;
        page.show();
        QCOMPARE(page.windowTitle(), QString("General"));
        QCOMPARE(page.size(), TwipsSize(5625, 3105));
        auto* protocol = page.findChild<QComboBox*>("Combo1");
        QVERIFY(protocol && !protocol->isEditable());
        QCOMPARE(protocol->geometry(), TwipsRect(1530, 165, 2400, 315));
        QCOMPARE(protocol->itemText(0), QString("0 - sckTCPProtocol"));
        QCOMPARE(protocol->itemText(1), QString("1 - sckUDPProtocol"));
        QCOMPARE(protocol->count(), 2);
        QVERIFY(page.findChildren<QLabel*>().size() == 4);
    }

    void aboutBoxLooksAsDesigned() {
        frmAbout_Portwell about;
        about.show();
        QCOMPARE(about.windowTitle(), QString("About Kestrova Winsock Control"));
        QCOMPARE(about.size(), TwipsSize(5850, 1575));
        QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(about.findChild<QLabel*>("Image1")->geometry(), TwipsRect(360, 360, 240, 240));
        QVERIFY(!about.findChild<QLabel*>("Image1")->pixmap().isNull());
        const QStringList texts = {"Kestrova Winsock ActiveX Control", "Version 1.11.2004"};
        for (int i = 0; i < 2; ++i) {
            auto* label = about.findChild<QLabel*>(QString("Label1(%1)").arg(i));
            QCOMPARE(label->text(), texts[i]);
            QCOMPARE(label->geometry(), TwipsRect(1080, 360 + 360 * i, 3495, 255));
        }
        auto* ok = about.findChild<QPushButton*>("Command1");
        QCOMPARE(ok->text(), QString("OK"));
        QCOMPARE(ok->geometry(), TwipsRect(4560, 360, 735, 375));
        QVERIFY(ok->isDefault());
    }

    void okClosesTheAboutBox_data() {
        QTest::addColumn<bool>("enterKey");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void okClosesTheAboutBox() {
        QFETCH(bool, enterKey);
        frmAbout_Portwell about;
        QSignalSpy accepted(&about, &QDialog::accepted);
        about.show();
        if (enterKey) {
            QTest::keyClick(&about, Qt::Key_Return);
        } else {
            QTest::mouseClick(about.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        }
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!about.isVisible());
    }
};

}  // namespace quillpost

QUILLPOST_WIDGET_TEST_MAIN(quillpost::SocketControlUiTest)

#include "socket_control_ui_test.moc"
