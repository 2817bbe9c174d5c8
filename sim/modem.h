// SPDX-License-Identifier: MIT
// The adapter's command interpreter: AT command lines in, reply lines out.
// Nothing here touches a file descriptor, so the whole dialect can be checked from a table.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim
{

enum class EibMode {
    Allow,    // S96 holds what is written; &V shows the S96 line
    Disallow, // the adapter refuses the EIB protocol: S96 stays 0 whatever is written
    Missing,  // an adapter whose &V listing has no S96 line at all
};

struct ModemSettings {
    std::string firmware = "210-2";
    EibMode eib = EibMode::Allow;
    bool echoDefault = true;
};

// One set of settings, as held in the active and in the stored profile.
struct Profile {
    bool echo = true;
    bool quiet = false;
    bool verbose = true;
    std::string msn;
    std::array<int, 256> s{};

    bool operator==(const Profile&) const = default;
};

// The bit of S96 that allows the EIB protocol.
constexpr int kEibAllowed = 32;

struct DialRequest {
    std::string number;     // as written after D, without a tone/pulse modifier
    std::string area;       // empty: the caller's own area
    std::string subscriber; // digits after the blank, or the whole number without one
};

enum class Final {
    None,    // not a command line (no AT prefix): nothing is answered
    Ok,      // OK
    Error,   // ERROR; the line changed nothing
    Pending, // a dial: the result code follows once the call is set up or released
};

struct CommandResult {
    Final final = Final::None;
    std::vector<std::string> info; // information text, in the order the commands produced it
    std::optional<DialRequest> dial;
    bool stored = false; // &W ran: the stored profile changed
};

class Modem
{
  public:
    explicit Modem(ModemSettings settings);

    // Power-up with a profile stored before: both profiles hold it, as the adapter loads its
    // stored profile when it is switched on. An adapter that refuses the EIB protocol keeps S96
    // at 0 whatever was stored.
    void PowerUp(const Profile& stored);

    // Runs one command line (without its line end).
    CommandResult Execute(std::string_view line);

    const Profile& Active() const { return active_; }
    const Profile& Stored() const { return stored_; }
    const ModemSettings& Settings() const { return settings_; }
    Profile Factory() const;

    // Whether the stored profile allows the EIB protocol, as a caller on the line sees it.
    bool StoredEibAllowed() const { return (stored_.s[96] & kEibAllowed) != 0; }

  private:
    ModemSettings settings_;
    Profile active_;
    Profile stored_;
};

// One line of a reply as it goes over the wire: prefix + text + suffix. Faults act on the text.
struct WireLine {
    std::string prefix;
    std::string text;
    std::string suffix;
    bool isOk = false; // the OK result code (long-line puts its line before these)

    std::string Bytes() const { return prefix + text + suffix; }
};

// Numeric forms of the result codes, for V0.
enum class Code { Ok = 0, Connect = 1, NoCarrier = 3, Error = 4 };

// Information text: "\r\n" before the first line and "\r\n" after every line (V1), or just
// "text\r\n" (V0).
std::vector<WireLine> WireInfo(const std::vector<std::string>& lines, const Profile& p);
// A result code: "\r\nTEXT\r\n" (V1), "<digit>\r" (V0), nothing when Q1.
std::vector<WireLine> WireResult(std::string_view text, Code code, const Profile& p);
// The whole reply of a command line; the result code is left out for Final::Pending.
std::vector<WireLine> WireReply(const CommandResult& r, const Profile& p);

} // namespace sim
