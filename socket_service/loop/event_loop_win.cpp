#include "socket_service/loop/event_loop_win_p.h"

#include <algorithm>
#include <stdexcept>

#include "socket_service/loop/at_exit_p.h"

namespace quillpost::platform::detail {
namespace {

constexpr wchar_t kLoopClass[] = L"QuillpostMessageLoop";

// The loop window's own messages, in the range a window keeps for its private ones.
constexpr UINT kPassEnd = WM_APP + 1;  // wParam: the pass
constexpr UINT kDropEnd = WM_APP + 2;  // wParam: the socket whose drop ends here
constexpr UINT kWakeUp = WM_APP + 3;   // from LoopWakeup::Wake, on any thread
constexpr UINT_PTR kAlarm = 1;         // the SetTimer standing for the nearest deadline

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

EventLoop::EventLoop() : backend_(std::make_unique<Backend>(*this)) {}

EventLoop::~EventLoop() = default;

MessageId EventLoop::RegisterNamedMessage(std::string_view name) {
    return RegisterWindowMessageW(Widen(name).c_str());
}

WindowHandle EventLoop::CreateHiddenWindow(std::string_view className, std::string_view title) {
    const HWND window =
        CreateWindowExW(0, Widen(className).c_str(), Widen(title).c_str(), 0, 0, 0, 0, 0,
                        HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return 0;
    }
    backend_->windows_.emplace(window, Backend::Window{std::string(className), nullptr, {}});
    return FromHwnd(window);
}

// The class's procedure is put back first, so the window's last messages reach the class.
bool EventLoop::DestroyHiddenWindow(WindowHandle window) {
    const HWND handle = ToHwnd(window);
    auto& windows = backend_->windows_;
    const auto it = windows.find(handle);
    if (it == windows.end()) {
        return false;
    }
    if (it->second.Original != nullptr) {
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.Original));
    }
    windows.erase(it);
    std::erase_if(backend_->socketMessages_,
                  [handle](const auto& entry) { return entry.first == handle; });
    return ::DestroyWindow(handle) != 0;
}

bool EventLoop::HasWindow(WindowHandle window) const {
    return backend_->windows_.contains(ToHwnd(window)) && ::IsWindow(ToHwnd(window)) != 0;
}

// The first replacement subclasses the window. The procedure it hands back is the default one:
// the window is never shown, so nothing of the class's drawing applies, and the class would read
// its own structures from the parameters of messages it never asked for.
WindowProcedure EventLoop::SetWindowProc(WindowHandle window, WindowProcedure procedure) {
    const HWND handle = ToHwnd(window);
    const auto it = backend_->windows_.find(handle);
    if (it == backend_->windows_.end()) {
        return {};
    }
    if (it->second.Original == nullptr) {
        it->second.Original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Backend::SubclassProc)));
        it->second.Procedure = [](WindowHandle w, MessageId m, WParam wp, LParam lp) -> intptr_t {
            return DefWindowProcW(ToHwnd(w), m, wp, lp);
        };
    }
    return std::exchange(it->second.Procedure, std::move(procedure));
}

std::string EventLoop::WindowClassName(WindowHandle window) const {
    const auto it = backend_->windows_.find(ToHwnd(window));
    return it != backend_->windows_.end() ? it->second.ClassName : std::string();
}

// InternalGetWindowText sends no WM_GETTEXT, which the installed procedure would answer.
std::string EventLoop::WindowTitle(WindowHandle window) const {
    if (!backend_->windows_.contains(ToHwnd(window))) {
        return {};
    }
    wchar_t title[256] = {};
    const int length = InternalGetWindowText(ToHwnd(window), title, 256);
    return Narrow(std::wstring_view(title, static_cast<size_t>(std::max(length, 0))));
}

bool EventLoop::PostWindowMessage(WindowHandle window, MessageId message, WParam wParam,
                                  LParam lParam) {
    return HasWindow(window) && PostMessageW(ToHwnd(window), message, wParam, lParam) != 0;
}

bool EventLoop::PostSocketMessage(WindowHandle window, MessageId message, WParam socket,
                                  LParam lParam) {
    if (!HasWindow(window)) {
        return false;
    }
    backend_->NoteSocketMessage(window, message);
    return PostMessageW(ToHwnd(window), message, socket, lParam) != 0;
}

// The marker follows every notification the platform queued for the socket before it closed. The
// socket's notifications already queued are dropped when their turn comes; later ones, for a new
// socket with the same handle, are not.
void EventLoop::DropSocketMessages(WParam socket) {
    if (PostMessageW(backend_->own_, kDropEnd, socket, 0) != 0) {
        ++backend_->dropping_[socket];
    }
}

// A pass dispatches what the queue holds when it starts, up to its marker: a handler that always
// posts cannot hold the loop. The thread has one queue, so the host's window messages go too.
// WM_TIMER is made only when no posted message waits, so the timers whose time is up are taken
// after the marker.
void EventLoop::RunPass() {
    const uint64_t pass = ++backend_->lastPass_;
    if (PostMessageW(backend_->own_, kPassEnd, pass, 0) != 0) {
        MSG message;
        while (backend_->passesEnded_ < pass &&
               PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // for the outermost loop
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    backend_->RunDueTimers();
}

void EventLoop::WaitForEvents(std::chrono::milliseconds timeout) {
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeout.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

// WM_TIMER wakes a host that pumps the queue in a loop of its own.
void EventLoop::ArmAlarm(Clock::time_point due) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    SetTimer(backend_->own_, kAlarm, static_cast<UINT>(std::max<int64_t>(wait, 1)), nullptr);
}

EventLoop::Backend::Backend(EventLoop& loop) : loop_(loop) {
    RegisterLoopClass();
    own_ = CreateWindowExW(0, kLoopClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (own_ == nullptr) {
        throw std::runtime_error("event loop: no window");
    }
    SetWindowLongPtrW(own_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(own_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Backend::LoopProc));
}

EventLoop::Backend::~Backend() {
    SetWindowLongPtrW(own_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    ::DestroyWindow(own_);
}

void EventLoop::Backend::NoteSocketMessage(WindowHandle window, MessageId message) {
    socketMessages_.emplace(ToHwnd(window), message);
}

void EventLoop::Backend::Wake() {
    if (!wakePosted_.exchange(true)) {
        PostMessageW(own_, kWakeUp, 0, 0);
    }
}

bool EventLoop::Backend::Dropped(HWND window, UINT message, WPARAM wParam) const {
    return !dropping_.empty() && dropping_.contains(wParam) &&
           socketMessages_.contains({window, message});
}

// Every timer whose time is up runs, nearest deadline first; one that an earlier handler stopped
// or started again does not.
void EventLoop::Backend::RunDueTimers() {
    for (const TimerId timer : loop_.TakeDueTimers()) {
        loop_.Fire(timer);
    }
    loop_.SetAlarm();
}

LRESULT CALLBACK EventLoop::Backend::LoopProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    auto* backend = reinterpret_cast<Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return backend != nullptr ? backend->OnLoopMessage(message, wParam, lParam)
                              : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT EventLoop::Backend::OnLoopMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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
            loop_.WakeWaitingHost();
            return 0;
        case WM_TIMER:
            if (wParam == kAlarm) {
                KillTimer(own_, kAlarm);
                loop_.alarmDue_.reset();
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
LRESULT CALLBACK EventLoop::Backend::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    EventLoop& loop = Current();
    Backend& backend = *loop.backend_;
    const auto it = backend.windows_.find(window);
    if (it == backend.windows_.end()) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (backend.Dropped(window, message, wParam)) {
        return 0;
    }
    // A copy: the procedure may replace itself or destroy its window while it runs.
    const WindowProcedure procedure = it->second.Procedure;
    AtExit wake([&loop] { loop.WakeWaitingHost(); });
    return procedure(FromHwnd(window), message, wParam, lParam);
}

}  // namespace quillpost::platform::detail
