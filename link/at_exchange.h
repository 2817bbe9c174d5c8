// SPDX-License-Identifier: MIT
// The AT exchange engine: one conversation with a terminal adapter, driven by a 20 ms
// dialog timer, one small bounded piece of work per tick.
#pragma once

#include "link/exchange_outcome.h"
#include "platform/windows.h"
#include "resources/resource_ids.h"

enum ExchangePhase : short {
    ResetPhase = 0,
    ReadPhase = 1,
    ComposePhase = 2,
    CheckPhase = 3,
    SendPhase = 4,
};

// How far the conversation has come (`step` once the reset is sent; during the reset `step`
// is the index of its next byte).
enum ExchangeStep : short {
    AwaitingFirstOk = 0,  // the reset is sent; an "OK" to it is awaited
    Identifying = 1,      // "ATI" due or sent
    SettingRegisters = 2, // the script's register command due or sent
    ReadingListing = 3,   // "AT&V" due or sent; its S96 line is awaited
    ProfileLineFound = 4, // the S96 line is checked; the PC side dials from here on
};

struct AtExchange {
    short phase;
    char lineBuffer[300]; // the reply line being assembled, or the last one read
    short idleTicks;      // reads in a row that brought no byte
    short step;           // reset: next byte; afterwards an ExchangeStep
    short sendIndex;      // next byte of commandBuffer to send
    short lineLength;     // characters assembled so far; 0 between lines
    short idleLimit;      // 20 while configuring; above 20 while dialling
    char commandBuffer[100];
    short gaugeCount; // what the progress gauge shows
};

// A conversation is a table of turns, one per step. The first turn's command is the reset,
// which the reset phase sends one byte per tick; every other turn's command is sent when the
// conversation enters its step, and its answers move the conversation on.
enum ReplyTest : short {
    NoAnswer = 0, // the end of a turn's answers
    WholeLine,    // the line is exactly the text
    LineBegins,   // the line begins with the text
    Digits,       // the line is one to three digits: the value of a register asked for
};
enum OtherLines : short { OthersKept, OthersDiscarded };
// What the record keeps of the lines read in a step, besides its answers.
enum TurnLearns : short { LearnsNothing, LearnsFirmware, LearnsListing };

struct Answer {
    LPCSTR text;
    ReplyTest test;
    short firmwareVariant; // 0: the answer names no firmware
};

struct Turn {
    short step;     // ExchangeStep, or a step of the script's own conversation
    LPCSTR command; // nullptr: the script composes it and shows its own status
    LPCSTR statusText;
    Answer answers[2];
    short next;
    ExchangePhase nextPhase;
    OtherLines otherLines;
    TurnLearns learns;
};

// The configuring conversation that both adapters go through.
constexpr int ConfigureTurnCount = 4;
extern const Turn ConfigureConversation[ConfigureTurnCount];

// What differs between the exchanges. onEibAllowed returns 1 when it has ended the exchange,
// 0 when the exchange goes on. takeSettingsUsed fills in, at the start, the values this
// side's register command will carry (or, for a check, the values it expects). The three
// hooks at the end are left null by a conversation that configures: the engine then tests
// the S96 line itself and ends a silence as timed out.
struct ExchangeScript {
    ExchangeSide side;
    void (*prepare)();
    LPCSTR dialogTitle; // nullptr: the template's caption stays
    LPCSTR startMessage;
    void (*composeRegisterCommand)(HWND dialog, AtExchange& exchange);
    int (*onEibAllowed)(HWND dialog, AtExchange& exchange);
    void (*takeSettingsUsed)(ExchangeSettingsUsed& used);
    ExchangeAction action;
    const Turn* conversation;
    int turnCount;
    // Hears each answer that moves the conversation on, before the line is emptied.
    void (*takeAnswer)(const Turn& turn, LPCSTR line);
    // Judges the S96 line in place of the engine's EIB test; returns 1 when it has ended the
    // exchange.
    int (*judgeProfileLine)(HWND dialog, AtExchange& exchange);
    // Ends an exchange whose adapter fell silent, or sent nothing that moves it on within the
    // host's overall limit (kind TimedOut, DialTimedOut, OverallTimeOut or DeviceGone).
    void (*endOnSilence)(HWND dialog, AtExchange& exchange, OutcomeKind kind);
    // A line that a tick's reads end before its line end goes on in the next tick and is
    // judged once whole, so that a value the adapter sends across two ticks reads whole.
    // Otherwise each tick ends the line it read, as the exchanges that configure read.
    bool readsWholeLines;
};

constexpr UINT ExchangeTimer = 1;
constexpr UINT TickMilliseconds = 20;
constexpr short ConfigureIdleLimit = 20;
constexpr short DialIdleLimit = 200;
constexpr short GaugeFailed = -100;
constexpr short GaugeSucceeded = -300;

// The two exchanges, one per adapter, and the check of the EIB side's adapter; they keep
// their values from one run to the next.
extern AtExchange pcExchange;
extern AtExchange eibExchange;
extern AtExchange eibCheckExchange;

extern const char ResetSequence[16];
extern const char TimedOutText[];
extern const char DialFailedText[];
extern const char ConnectedText[];
extern const char EibNotAllowedText[];
extern const char OverallTimeOutText[];
extern const char DeviceGoneText[];
extern const char RegistersText[];
extern const char OkButtonText[];
extern const char IdentifyText[];
extern const char ListingText[];

BOOL startExchange(HWND dialog, AtExchange& exchange, const ExchangeScript& script);
void tickExchange(HWND dialog, AtExchange& exchange, const ExchangeScript& script);
BOOL endOnButton(HWND dialog, WPARAM id);
// The dialog goes without its button (its owner is destroyed): a running exchange ends as
// cancelled, and the port is released.
void endOnDestroy(HWND dialog);

bool isDialling(const AtExchange& exchange);
// Whether the S96 line of the listing says the adapter allows the EIB protocol.
bool profileLineAllowsEib(LPCSTR line);
// Every end of a running exchange comes here: the record takes the kind and the end text,
// and the dialog shows what the record says (text, button, gauge); the port is closed at once
// where the kind says so.
void endExchange(HWND dialog, AtExchange& exchange, OutcomeKind kind);
// The same with an end text (and a detail, nullptr for none) that the script has composed.
void endExchangeShowing(HWND dialog, AtExchange& exchange, OutcomeKind kind, LPCSTR endText,
                        LPCSTR detail);
// Makes the owner-drawn gauge redraw itself (one WM_DRAWITEM), or, when that would draw the
// cells it shows already, advances gaugeCount as the draw request would.
void redrawGauge(HWND dialog, AtExchange& exchange);
