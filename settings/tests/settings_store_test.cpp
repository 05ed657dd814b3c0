#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include "settings/password_protection.h"
#include "settings/settings_store.h"
#include "settings/tests/temporary_home.h"

namespace quillpost {

class SettingsStoreTest : public QObject {
    Q_OBJECT

  public:
    explicit SettingsStoreTest(const TemporaryHome& home) : home_(home) {}

  private slots:
    void cleanup() {
        QFile::remove(StorePath());
        QDir(StorePath()).removeRecursively();
        QDir(home_.DataFolder() + "/Kestrova").removeRecursively();
    }

    void missingKeyGivesTheDefault() {
        QVERIFY(!SettingsStoreExists());
        for (const ServerSetting& setting : kServerSettings) {
            QCOMPARE(ReadSetting(setting.Key, setting.BuiltInText), setting.BuiltInText);
        }
        QVERIFY(!SettingsStoreExists());
    }

    void writtenValueIsReadBack_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("name") << "FromName"
                              << "Пётр Иванов";
        QTest::newRow("port with letters") << "MailServerPort"
                                           << "25abc";
        QTest::newRow("empty server") << "MailServer"
                                      << "";
        QTest::newRow("commas and spaces") << "FromName"
                                           << " a, b ;c ";
        QTest::newRow("password") << "AuthPassword"
                                  << "секрет 123";
        QTest::newRow("empty password") << "AuthPassword"
                                        << "";
    }
    void writtenValueIsReadBack() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        WriteSetting(key.toStdString(), value.toStdString());
        QVERIFY(SettingsStoreExists());
        QCOMPARE(QString::fromStdString(ReadSetting(key.toStdString(), "default")), value);
    }

    void storeLivesInTheConfigurationFolder() {
        WriteSetting("MailServer", "127.0.0.1");
        QSettings raw(StorePath(), QSettings::IniFormat);
        QCOMPARE(raw.value("Quorl/MailServer").toString(), QString("127.0.0.1"));
    }

    void passwordIsNeverStoredPlain() {
        const std::string password = "hunter2-пароль";
        WriteSetting("AuthPassword", password);
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(!contents.contains("hunter2"));
        const QString stored = RawPassword();
        QVERIFY(stored.startsWith(kSealedMarker));
        // 24 bytes of nonce and 16 of authentication tag at least.
        const QByteArray sealed = QByteArray::fromBase64(stored.mid(7).toLatin1());
        QVERIFY(sealed.size() >= 40 + int(password.size()));
    }

    void samePasswordIsSealedDifferentlyEachTime() {
        WriteSetting("AuthPassword", "same");
        const QString first = RawPassword();
        WriteSetting("AuthPassword", "same");
        QVERIFY(RawPassword() != first);
        QCOMPARE(ReadSetting("AuthPassword", ""), std::string("same"));
    }

    void unmarkedValueIsAPlainPassword_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain text") << "plain password";
        QTest::newRow("empty") << "";
        QTest::newRow("short Base64") << "c2VjcmV0";
        QTest::newRow("long Base64 under no key")
            << "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    }
    void unmarkedValueIsAPlainPassword() {
        QFETCH(QString, stored);
        SetRawPassword(stored);
        const StoredPassword read = ReadPassword("");
        QCOMPARE(QString::fromStdString(read.Password), stored);
        QVERIFY(!read.Unreadable);
    }

    void unmarkedSealedValueOfEarlierVersionsStillOpens() {
        WriteSetting("AuthPassword", "old");
        SetRawPassword(RawPassword().mid(QString(kSealedMarker).size()));
        QCOMPARE(ReadSetting("AuthPassword", ""), std::string("old"));
    }

    void sealedValueThatDoesNotOpenIsAnEmptyPassword_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("key lost") << "key lost";
        QTest::newRow("key replaced") << "key replaced";
        QTest::newRow("value changed") << "value changed";
        QTest::newRow("not Base64") << "not Base64";
        QTest::newRow("marker alone") << "marker alone";
    }
    void sealedValueThatDoesNotOpenIsAnEmptyPassword() {
        QFETCH(QString, damage);
        WriteSetting("AuthPassword", "");
        if (damage == "key lost") {
            QVERIFY(QFile::remove(KeyPath()));
        } else if (damage == "key replaced") {
            QFile key(KeyPath());
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(QByteArray(32, 'k'));
        } else if (damage == "value changed") {
            QByteArray sealed = QByteArray::fromBase64(RawPassword().mid(7).toLatin1());
            sealed[sealed.size() - 1] = static_cast<char>(sealed[sealed.size() - 1] ^ 1);
            SetRawPassword(kSealedMarker + QString::fromLatin1(sealed.toBase64()));
        } else if (damage == "not Base64") {
            SetRawPassword(QString(kSealedMarker) + "%%%");
        } else {
            SetRawPassword(kSealedMarker);
        }
        const StoredPassword read = ReadPassword("default");
        QCOMPARE(read.Password, std::string());
        QVERIFY(read.Unreadable);
        QCOMPARE(ReadSetting("AuthPassword", "default"), std::string());
    }

    void corruptKeyWritesNoSettingAtAll() {
        WriteSetting("MailServer", "before");
        QVERIFY(QDir().mkpath(QFileInfo(KeyPath()).path()));
        QFile key(KeyPath());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("short");
        key.close();
        QVERIFY_THROWS_EXCEPTION(SettingsStoreError, WriteSettings({{"MailServer", "after"},
                                                                    {"AuthPassword", "secret"}}));
        QCOMPARE(ReadSetting("MailServer", ""), std::string("before"));
        QVERIFY(RawPassword().isEmpty());
    }

    void malformedLineElsewhereDoesNotStopAWrite() {
        QVERIFY(QDir().mkpath(home_.ConfigFolder()));
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Quorl\nbroken line without a key\n");
        file.close();
        WriteSettings({{"MailServer", "127.0.0.1"}, {"AuthPassword", "secret"}});
        QCOMPARE(ReadSetting("MailServer", ""), std::string("127.0.0.1"));
        QCOMPARE(ReadSetting("AuthPassword", ""), std::string("secret"));
    }

    void storeFileIsReadableByTheUserAlone() {
        WriteSetting("MailServer", "127.0.0.1");
        struct stat status {};
        QCOMPARE(stat(StorePath().toLocal8Bit().constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);
        // A file that an earlier version left readable by others is narrowed on the next write.
        QVERIFY(chmod(StorePath().toLocal8Bit().constData(), 0644) == 0);
        WriteSetting("MailServer", "127.0.0.2");
        QCOMPARE(stat(StorePath().toLocal8Bit().constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);
    }

    void readingNeverCreatesTheKey() {
        ReadSetting("AuthPassword", "");
        QVERIFY(!QFile::exists(KeyPath()));
    }

    void keyFileIsReadableByTheUserAlone() {
        WriteSetting("AuthPassword", "secret");
        struct stat status {};
        QCOMPARE(stat(KeyPath().toLocal8Bit().constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);
        QCOMPARE(status.st_size, 32);
    }

    void firstPasswordMakesTheMissingDataFolder() {
        QVERIFY(QDir(home_.DataFolder()).removeRecursively());
        WriteSetting("AuthPassword", "secret");
        QCOMPARE(ReadSetting("AuthPassword", ""), std::string("secret"));
        struct stat status {};
        QCOMPARE(stat(home_.DataFolder().toLocal8Bit().constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0700u);
    }

    void unwritableStoreIsReported() {
        // A folder where the file should be cannot be replaced by the store's file.
        QVERIFY(QDir().mkpath(StorePath()));
        QVERIFY_THROWS_EXCEPTION(SettingsStoreError, WriteSetting("MailServer", "x"));
        QVERIFY(QFileInfo(StorePath()).isDir());
    }

  private:
    QString StorePath() const { return home_.ConfigFolder() + "/Kestrova.ini"; }
    QString KeyPath() const { return home_.DataFolder() + "/Kestrova/password.key"; }
    // Read from the file each time: QSettings would answer from its per-process cache, which
    // cannot tell two saves of the same size within one file time apart.
    QString RawPassword() const {
        QFile file(StorePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("AuthPassword=")) {
                QByteArray value = line.mid(13).trimmed();
                if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                    value = value.mid(1, value.size() - 2);
                }
                return QString::fromUtf8(value);
            }
        }
        return {};
    }
    // Written quoted, as QSettings reads any of these values back, the rest of the file kept.
    void SetRawPassword(const QString& stored) const {
        QFile file(StorePath());
        QByteArrayList lines;
        if (file.open(QIODevice::ReadOnly)) {
            lines = file.readAll().split('\n');
            file.close();
        }
        lines.removeIf([](const QByteArray& line) { return line.startsWith("AuthPassword="); });
        const QByteArray entry = "AuthPassword=\"" + stored.toUtf8() + "\"";
        const qsizetype group = lines.indexOf("[Quorl]");
        if (group < 0) {
            lines.prepend(entry);
            lines.prepend("[Quorl]");
        } else {
            lines.insert(group + 1, entry);
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join('\n'));
    }

    const TemporaryHome& home_;
};

}  // namespace quillpost

int main(int argc, char** argv) {
    const quillpost::TemporaryHome home;
    QCoreApplication app(argc, argv);
    quillpost::SettingsStoreTest test(home);
    return QTest::qExec(&test, argc, argv);
}

#include "settings_store_test.moc"
