// The player's hand on a headless GNOME desktop, for tests: keys pressed through mutter's own
// remote-desktop interface (org.gnome.Mutter.RemoteDesktop on the session bus), which reach
// the focused window as a keyboard on the seat would. The session lives as long as this
// process: mutter ends it when its caller leaves the bus. Commands, one per line on standard
// input:
//   tap <keysym name>[+<keysym name>...] [<hold ms>]   the keys pressed in order, held (40 ms
//                                                      unless told), released in reverse
//   quit
// Each is answered on standard output: "ready" once the session has started, "ok", or
// "error <what>".

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kService = "org.gnome.Mutter.RemoteDesktop";
const char* const kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
// Long enough for a toolkit to see a chord's keys down together.
constexpr int kChordHoldMs = 40;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Call(const QString& path, const QString& interface, const QString& method,
                 const QVariantList& arguments, QDBusMessage* reply = nullptr) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply) *reply = answer;
    if (answer.type() != QDBusMessage::ErrorMessage) return "";
    return answer.errorMessage().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusMessage created;
    std::string error = Call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                             "CreateSession", {}, &created);
    if (error.empty() && created.arguments().isEmpty()) error = "no session path";
    if (!error.empty()) {
        Say("error " + error);
        return 1;
    }
    const QString session = created.arguments().first().value<QDBusObjectPath>().path();
    error = Call(session, kSessionInterface, "Start", {});
    if (!error.empty()) {
        Say("error " + error);
        return 1;
    }
    Say("ready");
    auto key = [&session](uint keysym, bool down) {
        return Call(session, kSessionInterface, "NotifyKeyboardKeysym",
                    {QVariant::fromValue(keysym), QVariant::fromValue(down)});
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, chord;
        int holdMs = kChordHoldMs;
        words >> command >> chord >> holdMs;
        if (command == "quit") break;
        if (command != "tap" || chord.empty()) {
            Say("error unknown command: " + line);
            continue;
        }
        std::vector<uint> keysyms;
        std::istringstream names(chord);
        for (std::string name; std::getline(names, name, '+');) {
            const xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
            if (keysym == XKB_KEY_NoSymbol) error = "no keysym " + name;
            keysyms.push_back(keysym);
        }
        if (!error.empty()) {
            Say("error " + error);
            error.clear();
            continue;
        }
        for (uint keysym : keysyms) {
            const std::string down = key(keysym, true);
            if (error.empty()) error = down;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) {
            const std::string up = key(*it, false);
            if (error.empty()) error = up;
        }
        Say(error.empty() ? "ok" : "error " + error);
        error.clear();
    }
    Call(session, kSessionInterface, "Stop", {});
    return 0;
}
