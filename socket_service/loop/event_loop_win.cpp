#include "socket_service/loop/event_loop_win_p.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace quillpost::platform::detail {
namespace {

constexpr std::chrono::milliseconds kUnboundedWaitSlice{1000};
constexpr wchar_t kLoopClass[] = L"QuillpostMessageLoop";

// The loop window's own messages, in the range a window keeps for its private ones.
constexpr UINT kPassEnd = WM_APP + 1;  // wParam: the pass
constexpr UINT kDropEnd = WM_APP + 2;  // wParam: the socket whose drop ends here
constexpr UINT kWakeUp = WM_APP + 3;   // from LoopWakeup::Wake, on any thread
constexpr UINT_PTR kAlarm = 1;         // the SetTimer standing for the nearest deadline

int CeilMilliseconds(std::chrono::steady_clock::duration d) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

template <typename F>
class AtExit {
  public:
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

  private:
    F f_;
};

void RegisterLoopClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kLoopClass;
        return RegisterClassExW(&windowClass);
    }();
    if (atom == 0) {
        throw std::runtime_error("event loop: no window class");
    }
}

}  // namespace

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(window)));
}

WindowHandle FromHwnd(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

EventLoop& EventLoop::Current() {
    thread_local EventLoop loop;
    return loop;
}

EventLoop::EventLoop() {
    RegisterLoopClass();
    own_ = CreateWindowExW(0, kLoopClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (own_ == nullptr) {
        throw std::runtime_error("event loop: no window");
    }
    SetWindowLongPtrW(own_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(own_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EventLoop::LoopProc));
}

EventLoop::~EventLoop() {
    SetWindowLongPtrW(own_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    ::DestroyWindow(own_);
}

WindowHandle EventLoop::CreateHiddenWindow(std::string_view className, std::string_view title) {
    const HWND window =
        CreateWindowExW(0, Widen(className).c_str(), Widen(title).c_str(), 0, 0, 0, 0, 0,
                        HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return 0;
    }
    windows_.emplace(window, Window{std::string(className), nullptr, {}});
    return FromHwnd(window);
}

// The class's procedure is put back first, so the window's last messages reach the class.
bool EventLoop::DestroyHiddenWindow(WindowHandle window) {
    const HWND handle = ToHwnd(window);
    const auto it = windows_.find(handle);
    if (it == windows_.end()) {
        return false;
    }
    if (it->second.Original != nullptr) {
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.Original));
    }
    windows_.erase(it);
    std::erase_if(socketMessages_, [handle](const auto& entry) { return entry.first == handle; });
    return ::DestroyWindow(handle) != 0;
}

bool EventLoop::HasWindow(WindowHandle window) const {
    return windows_.contains(ToHwnd(window)) && ::IsWindow(ToHwnd(window)) != 0;
}

// The first replacement subclasses the window. The procedure it hands back is the default one:
// the window is never shown, so nothing of the class's drawing applies, and the class would read
// its own structures from the parameters of messages it never asked for.
WindowProcedure EventLoop::SetWindowProc(WindowHandle window, WindowProcedure procedure) {
    const HWND handle = ToHwnd(window);
    const auto it = windows_.find(handle);
    if (it == windows_.end()) {
        return {};
    }
    if (it->second.Original == nullptr) {
        it->second.Original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EventLoop::SubclassProc)));
        it->second.Procedure = [](WindowHandle w, MessageId m, WParam wp, LParam lp) -> intptr_t {
            return DefWindowProcW(ToHwnd(w), m, wp, lp);
        };
    }
    return std::exchange(it->second.Procedure, std::move(procedure));
}

std::string EventLoop::WindowClassName(WindowHandle window) const {
    const auto it = windows_.find(ToHwnd(window));
    return it != windows_.end() ? it->second.ClassName : std::string();
}

// InternalGetWindowText sends no WM_GETTEXT, which the installed procedure would answer.
std::string EventLoop::WindowTitle(WindowHandle window) const {
    if (!windows_.contains(ToHwnd(window))) {
        return {};
    }
    wchar_t title[256] = {};
    const int length = InternalGetWindowText(ToHwnd(window), title, 256);
    return Narrow(std::wstring_view(title, static_cast<size_t>(std::max(length, 0))));
}

void EventLoop::NoteSocketMessage(WindowHandle window, MessageId message) {
    socketMessages_.emplace(ToHwnd(window), message);
}

bool EventLoop::PostSocketMessage(WindowHandle window, MessageId message, WParam socket,
                                  LParam lParam) {
    NoteSocketMessage(window, message);
    return PostMessageW(ToHwnd(window), message, socket, lParam) != 0;
}

// The marker follows every notification the platform queued for the socket before it closed.
void EventLoop::DropSocketMessages(WParam socket) {
    if (PostMessageW(own_, kDropEnd, socket, 0) != 0) {
        ++dropping_[socket];
    }
}

bool EventLoop::Dropped(HWND window, UINT message, WPARAM wParam) const {
    return !dropping_.empty() && dropping_.contains(wParam) &&
           socketMessages_.contains({window, message});
}

EventLoop::TimerId EventLoop::AddTimer(std::function<void()> expired) {
    timers_.emplace(++lastTimer_, Timer{std::move(expired)});
    return lastTimer_;
}

void EventLoop::RemoveTimer(TimerId timer) {
    deadlines_.Remove(timer);
    timers_.erase(timer);
}

void EventLoop::StartTimer(TimerId timer, Clock::time_point due) {
    timers_.at(timer).Due = false;
    deadlines_.Set(timer, due);
    SetAlarm();
}

void EventLoop::StopTimer(TimerId timer) {
    timers_.at(timer).Due = false;
    deadlines_.Remove(timer);
}

bool EventLoop::TimerRunning(TimerId timer) const {
    return timers_.at(timer).Due || deadlines_.Contains(timer);
}

// Every timer whose time is up runs, nearest deadline first; one that an earlier handler stopped
// or started again does not.
void EventLoop::RunDueTimers() {
    if (!deadlines_.Nearest()) {
        return;
    }
    const std::vector<TimerId> due = deadlines_.TakeDue(Clock::now());
    for (const TimerId timer : due) {
        timers_.at(timer).Due = true;
    }
    for (const TimerId timer : due) {
        Fire(timer);
    }
    SetAlarm();
}

// WM_TIMER wakes a host that pumps the queue in a loop of its own; the loop's own waits end at
// the nearest deadline by their time-out. Moved earlier only, as on Linux.
void EventLoop::SetAlarm() {
    const auto nearest = deadlines_.Nearest();
    if (!nearest || (alarmDue_ && *alarmDue_ <= *nearest)) {
        return;
    }
    alarmDue_ = nearest;
    const int wait = std::max(CeilMilliseconds(*nearest - Clock::now()), 1);
    SetTimer(own_, kAlarm, static_cast<UINT>(wait), nullptr);
}

void EventLoop::Fire(TimerId timer) {
    const auto it = timers_.find(timer);
    if (it == timers_.end() || !it->second.Due) {
        return;
    }
    it->second.Due = false;
    const std::function<void()> expired = it->second.Expired;
    expired();
}

void EventLoop::Wake() {
    if (!wakePosted_.exchange(true)) {
        PostMessageW(own_, kWakeUp, 0, 0);
    }
}

LRESULT CALLBACK EventLoop::LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* loop = reinterpret_cast<EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return loop != nullptr ? loop->OnLoopMessage(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT EventLoop::OnLoopMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kPassEnd:
            passesEnded_ = std::max<uint64_t>(passesEnded_, wParam);
            return 0;
        case kDropEnd:
            if (const auto it = dropping_.find(wParam);
                it != dropping_.end() && --it->second == 0) {
                dropping_.erase(it);
            }
            return 0;
        case kWakeUp:
            wakePosted_ = false;
            if (runUntilDepth_ > 0 && host_ != nullptr) {
                host_->Wake();
            }
            return 0;
        case WM_TIMER:
            if (wParam == kAlarm) {
                KillTimer(own_, kAlarm);
                alarmDue_.reset();
                RunDueTimers();
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(own_, message, wParam, lParam);
}

// Whoever dispatches the message, this loop or the host's, a procedure that handled it lets a
// RunUntil waiting in the host look at its condition again.
LRESULT CALLBACK EventLoop::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EventLoop& loop = Current();
    const auto it = loop.windows_.find(window);
    if (it == loop.windows_.end()) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (loop.Dropped(window, message, wParam)) {
        return 0;
    }
    // A copy: the procedure may replace itself or destroy its window while it runs.
    const WindowProcedure procedure = it->second.Procedure;
    AtExit wake([&loop] {
        if (loop.runUntilDepth_ > 0 && loop.host_ != nullptr) {
            loop.host_->Wake();
        }
    });
    return procedure(FromHwnd(window), message, wParam, lParam);
}

// A pass dispatches what the queue holds when it starts, up to its marker: a handler that always
// posts cannot hold the loop. The thread has one queue, so the host's window messages go too.
// WM_TIMER is made only when no posted message waits, so the timers whose time is up are taken
// after the marker.
void EventLoop::DispatchPending() {
    const uint64_t pass = ++lastPass_;
    if (PostMessageW(own_, kPassEnd, pass, 0) != 0) {
        MSG message;
        while (passesEnded_ < pass && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // for the outermost loop
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    RunDueTimers();
    if (runUntilDepth_ > 0 && host_ != nullptr) {
        host_->Wake();
    }
}

void EventLoop::ProcessPending() {
    if (host_ != nullptr && !inHostProcessing_) {
        inHostProcessing_ = true;
        AtExit leave([this] { inHostProcessing_ = false; });
        host_->ProcessPending();
    }
    DispatchPending();
}

bool EventLoop::RunUntil(const std::function<bool()>& done,
                         std::optional<std::chrono::milliseconds> timeout) {
    const Clock::time_point deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
    ++runUntilDepth_;
    AtExit leave([this] { --runUntilDepth_; });
    for (;;) {
        ProcessPending();
        if (done()) {
            return true;
        }
        Clock::duration wait = timeout ? deadline - Clock::now() : kUnboundedWaitSlice;
        if (wait <= Clock::duration::zero()) {
            return false;
        }
        if (const auto nearest = deadlines_.Nearest()) {
            wait = std::clamp(*nearest - Clock::now(), Clock::duration::zero(), wait);
        }
        const auto milliseconds = std::chrono::milliseconds(CeilMilliseconds(wait));
        if (host_ != nullptr) {
            host_->WaitFor(milliseconds);
        } else {
            MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(milliseconds.count()),
                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
}

}  // namespace quillpost::platform::detail
