// tcptool's control names in one place. The form names its controls with these; the tests and
// the relay benchmark find the controls by them, so a misspelt name does not compile. The
// first form's names are the ones the window's documentation gives, and stay as they are.
#pragma once

#include <QString>

namespace tcptool::control {

inline constexpr char Form1[] = "Form1";
inline constexpr char Label1[] = "Label1"; // "Port"
inline constexpr char TextPort[] = "TextPort";
inline constexpr char Command1[] = "Command1"; // listen, or stop listening
inline constexpr char TextReceive[] = "TextReceive";
inline constexpr char Check1[] = "Check1"; // relay each client's data to the others
inline constexpr char TextLog[] = "TextLog";
inline constexpr char Label2[] = "Label2"; // the client list's caption
inline constexpr char List1[] = "List1";   // the client list
inline constexpr char TextSend[] = "TextSend";
inline constexpr char Command2[] = "Command2"; // send to the selected clients
inline constexpr char Timer1[] = "Timer1";     // the idle tick
inline constexpr char Listener[] = "Listener";

// The socket of a slot: Sock0, Sock1, ...
inline QString SockName(int slot) {
    return QStringLiteral("Sock%1").arg(slot);
}

// The controls added to the first ones, in the options column.
inline constexpr char CommandSendAll[] = "CommandSendAll";
inline constexpr char CheckHexSend[] = "CheckHexSend";
inline constexpr char CheckHexView[] = "CheckHexView";
inline constexpr char CheckTime[] = "CheckTime";
inline constexpr char CommandSave[] = "CommandSave";
inline constexpr char CommandClear[] = "CommandClear";
inline constexpr char CheckLogFile[] = "CheckLogFile";
inline constexpr char CheckRaw[] = "CheckRaw";
inline constexpr char ComboLanguage[] = "ComboLanguage";

} // namespace tcptool::control
