// The longest stall of the compose window's event loop while it sends one message: a 1 ms timer
// runs from the moment "Отправить" is chosen until the message box that ends the send appears,
// and the longest gap between two of its ticks is the longest time the window could not paint or
// take input. Run by window_stall_benchmark.sh, which starts the sink and points the settings
// store at a temporary home.
// Usage: window_stall_benchmark PORT ATTACHMENT   (QT_QPA_PLATFORM=offscreen without a display)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/frm_main.h"
#include "app/qt_loop_host.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
    using namespace quillpost;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PORT ATTACHMENT\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const QtLoopHost loopHost;
    WriteSetting("MailServer", "127.0.0.1");
    WriteSetting("MailServerPort", argv[1]);
    WriteSetting("AuthLogin", "");

    frmMain window;
    const QString attachment = QString::fromLocal8Bit(argv[2]);
    window.ChooseAttachment = [&](QWidget*) { return attachment; };
    window.EndProgram = [] {};  // closing at the end must not end the program before its report
    // In place of the demo file the window lists at start.
    window.findChild<QListWidget*>("List1")->setCurrentRow(0);
    window.findChild<QPushButton*>("Command2(1)")->click();
    window.findChild<QPushButton*>("Command2(0)")->click();
    window.show();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    // The send ends with a modal message box: success or the error.
    QString outcome;
    QTimer ending;
    ending.setInterval(5);
    QObject::connect(&ending, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastTick);
        ticks.stop();
        ending.stop();
        outcome = box->text();
        std::printf("longest stall %.1f ms, send %.3f s: %s\n", longestStall / 1e6, now / 1e9,
                    outcome.toUtf8().constData());
        box->done(QMessageBox::Ok);
        QApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        ticks.start();
        ending.start();
        window.findChild<QAction*>("mnuSend")->trigger();
    });
    QApplication::exec();
    return outcome.startsWith("OK!") ? 0 : 1;
}
