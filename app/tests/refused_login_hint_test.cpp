#include <QTest>
#include <string>

#include "app/refused_login_hint.h"
#include "server_setup/provider_table.h"

// The app-password line added to a refused login: only for reply 535 from a listed provider's
// server, and then the provider's own hint.
namespace quillpost {

class RefusedLoginHintTest : public QObject {
    Q_OBJECT

  private slots:
    void hintFollowsReplyAndServer_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("provider");  // the domain of the provider named; empty: none
        QTest::newRow("535 from Яндекс") << "535 5.7.8 Error: authentication failed"
                                         << "smtp.yandex.ru"
                                         << "yandex.ru";
        QTest::newRow("535 from Gmail in capitals, with blanks")
            << "535-5.7.8 Username and Password not accepted"
            << " SMTP.Gmail.com "
            << "gmail.com";
        QTest::newRow("535 from an unlisted server") << "535 no"
                                                     << "127.0.0.1"
                                                     << "";
        QTest::newRow("another refusal from a provider") << "550 5.1.1 no such user"
                                                         << "smtp.mail.ru"
                                                         << "";
        QTest::newRow("no reply") << ""
                                  << "smtp.mail.ru"
                                  << "";
    }
    void hintFollowsReplyAndServer() {
        QFETCH(QString, reply);
        QFETCH(QString, server);
        QFETCH(QString, provider);
        const QString hint = RefusedLoginHint(reply.toStdString(), server.toStdString());
        if (provider.isEmpty()) {
            QCOMPARE(hint, QString());
        } else {
            const Provider* listed = FindProvider(provider.toStdString());
            QVERIFY(listed);
            QCOMPARE(hint, QString::fromStdString(AppPasswordHint(*listed)));
        }
    }
};

}  // namespace quillpost

QTEST_APPLESS_MAIN(quillpost::RefusedLoginHintTest)

#include "refused_login_hint_test.moc"
