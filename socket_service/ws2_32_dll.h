#pragma once

#include <cstdint>
#include <string>

#include "socket_service/loop/message_loop.h"
#include "socket_service/service_lookup.h"
#include "socket_service/socket_event_sink.h"
#include "socket_service/winsock/winsock.h"

// The process-wide socket service shared by every socket control: it starts the platform's
// sockets, owns the hidden window "SOCKET_WINDOW" to which socket notifications and look-up
// completions are posted, keeps the registry of sockets and pending look-ups, and routes each
// message to the control that owns the socket or the request; ServiceLookup looks up SRV records.
// Everything runs on the thread that owns the window. Routines that report "failure" return false
// or 0 and fill LastErrorRecord(); a Windows Sockets number goes there with an empty description,
// as the numbers carry no text of their own here.
namespace quillpost::ws2_32_dll {

// Starts the service once; returns the largest datagram size. Raises an ErrorRecord with source
// "ws2_32_dll.InitWinsockService" when the platform's sockets cannot start. The first call
// registers the messages "<executable name>.ResolveMessage" and "<executable name>.WinsockMessage".
int32_t InitWinsockService();

// Stops the service when no socket is registered; otherwise does nothing.
void CleanupWinsockService();

// The hidden window, class "STATIC", titled "SOCKET_WINDOW", with WindowProc installed; 0 on
// failure.
platform::WindowHandle CreateWinsockWindow();
bool DestroyWinsockWindow();

// Enters the socket with its owner and asks for its read, write, accept, connect and close
// events. The first registration creates the window. On failure nothing stays registered.
bool RegisterSocket(winsock::SOCKET socket, SinkHandle owner);

// Stops the socket's notifications and removes it; the last removal destroys the window.
bool UnregisterSocket(winsock::SOCKET socket);

// The hidden window's procedure: routes socket notifications to PostSocketEvent and look-up
// completions to PostGetHostEvent, and passes every other message to the replaced procedure.
intptr_t WindowProc(platform::WindowHandle window, platform::MessageId message,
                    platform::WParam wParam, platform::LParam lParam);

// Starts an asynchronous look-up of the name for the owner; returns the request handle (never 0),
// or 0 when it cannot start. Each request has a buffer of its own, kept until its completion.
int32_t ResolveHost(const std::string& hostName, SinkHandle owner);

// Drops the owner's pending look-ups: their completions reach nobody.
void DiscardLookups(const SocketEventSink& owner);

// The module's state, as the controls need it.
platform::WindowHandle WindowHandle();
platform::MessageId WinsockMessage();
platform::MessageId ResolveMessage();

// Conversions offered to the controls.
uint16_t LoWord(int32_t value);
uint16_t HiWord(int32_t value);
uint16_t LongToWord(int32_t value);               // raises the overflow error (6) outside 0..65535
int32_t WordToLong(int16_t value);                // the 16-bit pattern read as 0..65535
std::string StringFromPointer(const char* ansi);  // "" for nullptr

}  // namespace quillpost::ws2_32_dll
