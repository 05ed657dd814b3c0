#include <QTest>
#include <string>

#include "app/app_password_hint.h"

// The app-password line added to a refused login: only for reply 535 from a listed provider's
// server, naming the provider and its page.
namespace quillpost {

class AppPasswordHintTest : public QObject {
    Q_OBJECT

  private slots:
    void hintFollowsReplyAndServer_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("named");
        QTest::newRow("535 from Яндекс")
            << "535 5.7.8 Error: authentication failed"
            << "smtp.yandex.ru"
            << "Яндекс принимает здесь не пароль от почтового ящика, а пароль приложения. Как "
               "его создать: https://yandex.ru/support/id/authorization";
        QTest::newRow("535 from Gmail in capitals, with blanks")
            << "535-5.7.8 Username and Password not accepted"
            << " SMTP.Gmail.com "
            << "Gmail принимает здесь не пароль от почтового ящика, а пароль приложения. Как его "
               "создать: https://support.google.com/accounts/answer/185833";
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
        QFETCH(QString, named);
        const QString hint = AppPasswordHint(reply.toStdString(), server.toStdString());
        QCOMPARE(hint.left(named.size()), named);
        QCOMPARE(hint.isEmpty(), named.isEmpty());
    }
};

}  // namespace quillpost

QTEST_APPLESS_MAIN(quillpost::AppPasswordHintTest)

#include "app_password_hint_test.moc"
