#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <vector>

#include "app/qt_loop_host.h"
#include "socket_service/loop/loop_timer.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost {

using namespace std::chrono_literals;

// The socket service's loop under Qt's: its messages and timers come while Qt's loop runs, and
// its own waits run Qt's events. A safety time-out ends every wait that would otherwise hang.
class QtLoopHostTest : public QObject {
    Q_OBJECT

  private slots:
    void timerRunsWhileQtsLoopRuns() {
        const QtLoopHost host;
        QEventLoop qtLoop;
        bool fired = false;
        platform::LoopTimer timer([&] {
            fired = true;
            qtLoop.quit();
        });
        timer.Start(20ms);
        QTimer::singleShot(5s, &qtLoop, &QEventLoop::quit);
        qtLoop.exec();
        QVERIFY(fired);
    }

    void postedMessageReachesItsProcedureWhileQtsLoopRuns() {
        const QtLoopHost host;
        QEventLoop qtLoop;
        const platform::WindowHandle window = platform::CreateHiddenWindow("STATIC", "qt host");
        std::vector<platform::MessageId> handled;
        platform::SetWindowProc(window,
                                [&](platform::WindowHandle, platform::MessageId id,
                                    platform::WParam, platform::LParam) -> intptr_t {
                                    handled.push_back(id);
                                    qtLoop.quit();
                                    return 0;
                                });
        QVERIFY(platform::PostWindowMessage(window, 0x500, 0, 0));
        QTimer::singleShot(5s, &qtLoop, &QEventLoop::quit);
        qtLoop.exec();
        QCOMPARE(handled, std::vector<platform::MessageId>{0x500});
        platform::DestroyWindow(window);
    }

    void runUntilRunsQtsEvents() {
        const QtLoopHost host;
        bool qtEventRan = false;
        QTimer::singleShot(10ms, [&] { qtEventRan = true; });
        QVERIFY(!platform::RunUntil([] { return false; }, 200ms));
        QVERIFY(qtEventRan);
    }

    // The message comes while RunUntil waits in Qt's loop: its handling ends the wait.
    void runUntilEndsOnAMessageHandledDuringQtsWait() {
        const QtLoopHost host;
        const platform::WindowHandle window = platform::CreateHiddenWindow("STATIC", "qt wait");
        bool done = false;
        platform::SetWindowProc(window,
                                [&](platform::WindowHandle, platform::MessageId, platform::WParam,
                                    platform::LParam) -> intptr_t {
                                    done = true;
                                    return 0;
                                });
        QTimer::singleShot(20ms, [&] { platform::PostWindowMessage(window, 0x501, 0, 0); });
        QVERIFY(platform::RunUntil([&] { return done; }, 5s));
        platform::DestroyWindow(window);
    }
};

}  // namespace quillpost

QTEST_GUILESS_MAIN(quillpost::QtLoopHostTest)
#include "qt_loop_host_test.moc"
