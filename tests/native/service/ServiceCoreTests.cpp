/*
 * Checks the parts of a local HTTP service that work on plain values: reading its settings,
 * judging request heads and who sent them, sharing out connection slots, converting text, passing
 * card events to listeners, and shaping errors as JSON. The tests need neither a socket nor a card
 * reader, and each builds its own objects, so they can run in any order. The event tests follow
 * one path: a listener joins, events are published, and Take hands the queued ones over as
 * server-sent event text. Those texts and the JSON are compared character by character, so spacing
 * and field order are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CardFieldTable.h"
#include "EventHub.h"
#include "RequestRules.h"
#include "ServiceErrors.h"
#include "ServiceSettings.h"
#include "Utf16Text.h"

namespace idmod_service {
namespace {

// A missing file is treated like empty text: no warning, no error, and a service that can start.
// `readerPort` has no value at all in that case, which keeps "not set" apart from any port number.
TEST(ServiceSettings, DefaultsWithoutAFile) {
  SettingsLoad load = ParseSettings("");
  EXPECT_EQ(load.settings.port, 17615);
  EXPECT_TRUE(load.settings.allowedOrigins.empty());
  EXPECT_FALSE(load.settings.fingerprint);
  EXPECT_EQ(load.settings.pollIntervalMs, 300);
  EXPECT_FALSE(load.settings.readerPort.has_value());
  EXPECT_TRUE(load.settings.log.empty());
  EXPECT_TRUE(load.warnings.empty());
  EXPECT_TRUE(load.errors.empty());
}

TEST(ServiceSettings, EveryKeyWithBomAndCrLf) {
  // The byte order mark stands before the first comment and must not spoil it. Keys are matched
  // without case ("port"), spaces around "=" are dropped, and origins are separated by a space.
  // The first origin is stored in lower case and without its final slash, because browsers send an
  // Origin header in that form.
  SettingsLoad load = ParseSettings(
      "\xEF\xBB\xBF; comment\r\n[Service]\r\nport = 18000\r\nAllowedOrigins=http://LOCALHOST:8080/ "
      "https://app.example\r\nFingerprint=1\r\nPollIntervalMs=150\r\nReaderPort=1003\r\n"
      "Log=logs\\idmod.log\r\n");
  const ServiceSettings& s = load.settings;
  EXPECT_TRUE(load.errors.empty());
  EXPECT_EQ(s.port, 18000);
  EXPECT_EQ(s.allowedOrigins,
            (std::vector<std::string>{"http://localhost:8080", "https://app.example"}));
  EXPECT_TRUE(s.fingerprint);
  EXPECT_EQ(s.pollIntervalMs, 150);
  EXPECT_EQ(s.readerPort, 1003);
  EXPECT_EQ(s.log, "logs\\idmod.log");
}

// Unknown names do not stop the service, so a misspelt key shows up as a warning alone. The
// unknown section gives one warning for its heading and none for the key inside it, which makes
// two in all, in the order of the text.
TEST(ServiceSettings, UnknownKeysAndSectionsAreWarnings) {
  SettingsLoad load = ParseSettings("[Service]\nColour=blue\n[Other]\nPort=1\n");
  EXPECT_TRUE(load.errors.empty());
  ASSERT_EQ(load.warnings.size(), 2u);
  EXPECT_NE(load.warnings[0].find("unknown key Colour"), std::string::npos);
  EXPECT_NE(load.warnings[1].find("unknown section [Other]"), std::string::npos);
  EXPECT_EQ(load.settings.port, 17615) << "a key of another section is not the service's";
}

TEST(ServiceSettings, CommentsBareLinesAndRepeatedSectionsKeepTheServicesRules) {
  SettingsLoad load = ParseSettings(
      "# a comment\n[Service]\nPort=1001\n; Port=1\n#Port=2\n  just words  \n"
      "[ service ]\nPort = 1002\n");
  EXPECT_TRUE(load.errors.empty());
  EXPECT_EQ(load.settings.port, 1002) << "every [Service] section counts and a later key wins";
  ASSERT_EQ(load.warnings.size(), 1u);
  EXPECT_EQ(load.warnings[0], "line 6: not a key=value line: just words");
}

// Each of these lines gives exactly one error, unlike an unknown key, which is a warning. 65536 is
// one above the highest TCP port. Origins must be named in full: "*" and a wildcard host are
// refused, and so is "null", which browsers send for many unrelated pages, such as sandboxed
// frames.
TEST(ServiceSettings, ValuesTheServiceCannotRunWith) {
  const char* const bad[] = {"Port=0",
                             "Port=65536",
                             "Port=abc",
                             "Port=-1",
                             "Fingerprint=yes",
                             "PollIntervalMs=5",
                             "ReaderPort=usb",
                             "AllowedOrigins=*",
                             "AllowedOrigins=null",
                             "AllowedOrigins=http://*.example"};
  for (const char* line : bad) {
    SettingsLoad load = ParseSettings(std::string("[Service]\n") + line + "\n");
    EXPECT_EQ(load.errors.size(), 1u) << line;
  }
}

TEST(ServiceSettings, OriginsCompareExactlyWithoutCase) {
  ServiceSettings s = ParseSettings("[Service]\nAllowedOrigins=http://localhost:8080\n").settings;
  EXPECT_TRUE(OriginAllowed(s, "http://localhost:8080"));
  EXPECT_TRUE(OriginAllowed(s, "HTTP://LocalHost:8080"));
  for (const char* other : {"http://localhost:8081", "http://localhost", "https://localhost:8080",
                            "http://localhost:8080.evil.example", "null", ""}) {
    EXPECT_FALSE(OriginAllowed(s, other)) << other;
  }
}

TEST(RequestRules, LoopbackHosts) {
  for (const char* host : {"localhost", "LOCALHOST", "localhost:17615", "127.0.0.1", "127.0.0.1:1",
                           "[::1]", "[::1]:17615"}) {
    EXPECT_TRUE(LoopbackHost(host)) << host;
  }
  for (const char* host :
       {"", "evil.example", "localhost.evil.example", "evil.localhost", "127.0.0.2",
        "127.0.0.1.nip.io", "::1", "[::1", "[::2]", "localhost:", "localhost:abc",
        "localhost:123456", "127.0.0.1:80:80", "[::1]80", "0.0.0.0", "localhost "}) {
    EXPECT_FALSE(LoopbackHost(host)) << host;
  }
}

TEST(RequestRules, HeadsThatDeclareABodyOrCannotBeTaken) {
  // `declaresBody` is judged apart from `kind`: a refused head can still announce a body, and the
  // caller learns of both.
  struct Case {
    HeaderLines head;
    HeadVerdict::Kind kind;
    bool declaresBody;
  };
  // The limit itself is allowed: 4096 is Fine and 4097 is TooLarge. A length with too many digits
  // to hold as a number is Malformed, not TooLarge. Two lengths, or a length beside a transfer
  // encoding, are refused because two readers of the same request could disagree on where the body
  // ends. A name with a trailing space is no known header, so it declares no body.
  const Case cases[] = {
      {{{"Host", "127.0.0.1"}}, HeadVerdict::Fine, false},
      {{{"Content-Length", "0"}}, HeadVerdict::Fine, false},
      {{{"Content-Length", "4096"}}, HeadVerdict::Fine, true},
      {{{"Transfer-Encoding", "Chunked"}}, HeadVerdict::Fine, true},
      {{{"Content-Length", "4097"}}, HeadVerdict::TooLarge, true},
      {{{"Content-Length", "104857600"}}, HeadVerdict::TooLarge, true},
      {{{"Content-Length", "99999999999999999999999"}}, HeadVerdict::Malformed, true},
      {{{"Content-Length", "+5"}}, HeadVerdict::Malformed, true},
      {{{"Content-Length", "5, 5"}}, HeadVerdict::Malformed, true},
      {{{"Content-Length", "0"}, {"content-length", "40"}}, HeadVerdict::Malformed, true},
      {{{"Content-Length", "40"}, {"Transfer-Encoding", "chunked"}}, HeadVerdict::Malformed, true},
      {{{"Transfer-Encoding", "chunked, identity"}}, HeadVerdict::Malformed, true},
      {{{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}},
       HeadVerdict::Malformed, true},
      {{{"Content-Length ", "40"}}, HeadVerdict::Malformed, false},
      {{{"X Swallow", "1"}}, HeadVerdict::Malformed, false},
      {{{"Host", "evil.example"}, {"HOST", "127.0.0.1"}}, HeadVerdict::Malformed, false},
      {{{"Origin", "http://a.example"}, {"Origin", "http://b.example"}}, HeadVerdict::Malformed,
       false},
  };
  for (const Case& c : cases) {
    HeadVerdict verdict = JudgeHead(c.head, 4096);
    // Only the first header goes into the failure text, and `front()` needs every case to have at
    // least one.
    std::string shown = c.head.front().first + ": " + c.head.front().second;
    EXPECT_EQ(verdict.kind, c.kind) << shown;
    EXPECT_EQ(verdict.declaresBody, c.declaresBody) << shown;
    // The problem text is there exactly when the head is refused.
    EXPECT_EQ(verdict.problem.empty(), c.kind == HeadVerdict::Fine) << shown;
  }
}

// An Origin header decides first and makes the sender a page. Without one, Sec-Fetch-Site decides:
// "none" and "same-origin" are the browser's own requests, while "cross-site", "same-site" and
// even an empty value are a page's loads without CORS. If that header is missing altogether, the
// sender counts as a local program.
TEST(RequestRules, WhoAsks) {
  EXPECT_EQ(AskerOf({{"Host", "127.0.0.1"}}), Asker::LocalProgram);
  EXPECT_EQ(AskerOf({{"Origin", "http://a.example"}, {"Sec-Fetch-Site", "cross-site"}}),
            Asker::Page);
  EXPECT_EQ(AskerOf({{"Sec-Fetch-Site", "none"}, {"Sec-Fetch-Mode", "navigate"}}),
            Asker::BrowserOwn);
  EXPECT_EQ(AskerOf({{"sec-fetch-site", "Same-Origin"}}), Asker::BrowserOwn);
  EXPECT_EQ(AskerOf({{"Sec-Fetch-Site", "cross-site"}}), Asker::BrowserNoCors);
  EXPECT_EQ(AskerOf({{"Sec-Fetch-Site", "same-site"}}), Asker::BrowserNoCors);
  EXPECT_EQ(AskerOf({{"sec-fetch-mode", "cors"}}), Asker::LocalProgram)
      << "Node's fetch sends the mode alone; every browser sends the site";
  EXPECT_EQ(AskerOf({{"Sec-Fetch-Site", ""}}), Asker::BrowserNoCors);

  // Pages share by origin, without regard to case or address, so a page gains no second share by
  // connecting over IPv6. Programs have no origin and are told apart by address.
  EXPECT_EQ(ShareKey(Asker::Page, "HTTP://A.example", "127.0.0.1"),
            ShareKey(Asker::Page, "http://a.example", "::1"));
  EXPECT_NE(ShareKey(Asker::LocalProgram, "", "127.0.0.1"),
            ShareKey(Asker::LocalProgram, "", "::1"));
  EXPECT_NE(ShareKey(Asker::LocalProgram, "", "127.0.0.1"),
            ShareKey(Asker::BrowserNoCors, "", "127.0.0.1"))
      << "a page's no-cors loads must not use up the programs' share";
}

// The limit comes with each call and is not stored. "a" takes two of two and is refused a third,
// gives one back and holds 1, takes it again, and gets a third once the limit is 3. "b" is counted
// on its own.
TEST(RequestRules, SharesOfTheConnectionSlots) {
  ConnectionShares shares;
  EXPECT_TRUE(shares.Take("a", 2));
  EXPECT_TRUE(shares.Take("a", 2));
  EXPECT_FALSE(shares.Take("a", 2));
  EXPECT_TRUE(shares.Take("b", 2));
  shares.Give("a");
  EXPECT_EQ(shares.Held("a"), 1u);
  EXPECT_TRUE(shares.Take("a", 2));
  EXPECT_TRUE(shares.Take("a", 3)) << "each key's share is given with it";
  // Giving back what was never taken leaves the count at 0; it must not wrap round to a huge
  // number.
  shares.Give("never-taken");
  EXPECT_EQ(shares.Held("never-taken"), 0u);
}

TEST(Utf16Text, RoundTripsChineseAndSurrogates) {
  const std::string text = "陈思远 \xF0\x9F\x98\x80 A";  // a character outside the BMP
  LibraryString wide = FromUtf8(text);
  // Counts UTF-16 units, not characters: three Chinese characters, a space, two surrogates for the
  // emoji, a space and the letter make 8.
  EXPECT_EQ(wide.size(), 8u);
  EXPECT_EQ(ToUtf8(wide), text);
}

TEST(Utf16Text, MalformedInputBecomesReplacement) {
  // One invalid byte becomes one U+FFFD and the text after it survives. The literal is split
  // because "\xFFb" would be read as a single, longer hex escape.
  EXPECT_EQ(ToUtf8(FromUtf8("a\xFF"
                            "b")),
            "a\xEF\xBF\xBD"
            "b");
  // The first two bytes of a three-byte character become one replacement together, not one each.
  EXPECT_EQ(ToUtf8(FromUtf8("\xE4\xB8")), "\xEF\xBF\xBD");
  // A high surrogate without its partner is replaced, and the 'x' after it is kept and not
  // swallowed as the second half.
  const LibraryChar lone[] = {0xD800, 'x'};
  EXPECT_EQ(ToUtf8(lone, 2), "\xEF\xBF\xBDx");
}

// The flag given to Join says whether the listener may have card data, and the last argument of
// Publish says whether an event carries it. Both listeners first get the card state as it was when
// they joined, then the events they may have.
TEST(EventHub, CardDataGoesOnlyToListenersThatMayHaveIt) {
  EventHub hub;
  uint64_t page = hub.Join(true);
  uint64_t foreign = hub.Join(false);
  hub.Publish("card-placed", "{}", false);
  hub.Publish("card-read", "{\"kind\":\"resident\"}", true);
  std::string got;
  const std::string noCard = "event: card-state\ndata: {\"cardPresent\":false}\n\n";
  ASSERT_EQ(hub.Take(page, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  EXPECT_EQ(got, noCard +
                     "event: card-placed\ndata: {}\n\nevent: card-read\ndata: {\"kind\":\"resident\"}\n\n");
  got.clear();
  ASSERT_EQ(hub.Take(foreign, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  EXPECT_EQ(got, noCard + "event: card-placed\ndata: {}\n\n");
  got.clear();
  // The withheld event leaves no trace: the other listener's queue is empty and Take runs into its
  // time limit.
  EXPECT_EQ(hub.Take(foreign, std::chrono::milliseconds(10), got), EventHub::Wait::Timeout);
}

// A listener that joins late cannot have seen the earlier events, so the hub tells it the present
// state and, if it may have card data, repeats the stored read.
TEST(EventHub, ANewListenerLearnsTheCardOnTheReader) {
  EventHub hub;
  hub.Publish("card-placed", "{}", false);
  hub.Publish("card-read", "{\"kind\":\"resident\"}", true);
  const std::string present = "event: card-state\ndata: {\"cardPresent\":true}\n\n";
  const std::string read = "event: card-read\ndata: {\"kind\":\"resident\"}\n\n";
  std::string got;
  uint64_t page = hub.Join(true);
  ASSERT_EQ(hub.Take(page, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  EXPECT_EQ(got, present + read);
  got.clear();
  uint64_t foreign = hub.Join(false);
  ASSERT_EQ(hub.Take(foreign, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  EXPECT_EQ(got, present) << "no card for a listener that may not have it";

  // Removing the card has to drop the stored read as well. Otherwise a listener joining after the
  // next placement would get the previous card's data as if it belonged to the new one.
  hub.Publish("card-removed", "{}", false);
  hub.Publish("card-placed", "{}", false);
  got.clear();
  uint64_t late = hub.Join(true);
  ASSERT_EQ(hub.Take(late, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  EXPECT_EQ(got, present) << "the earlier placement's read is not this card's";
  hub.Publish("card-removed", "{}", false);
  got.clear();
  uint64_t after = hub.Join(true);
  ASSERT_EQ(hub.Take(after, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  EXPECT_EQ(got, "event: card-state\ndata: {\"cardPresent\":false}\n\n");

  // The reader's worker ended with a card read: the next listener is not told of it.
  hub.Publish("card-placed", "{}", false);
  hub.Publish("card-read", "{\"kind\":\"resident\"}", true);
  // No "card-removed" was published, so this call alone must reset both the state and the stored
  // read.
  hub.ForgetCard();
  got.clear();
  uint64_t afterFault = hub.Join(true);
  ASSERT_EQ(hub.Take(afterFault, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  EXPECT_EQ(got, "event: card-state\ndata: {\"cardPresent\":false}\n\n");
}

// A queue must not grow without end for a listener that has stopped taking. The other one empties
// its queue in each round and is not affected by its neighbour being dropped.
TEST(EventHub, AListenerThatStopsTakingIsDropped) {
  EventHub hub;
  uint64_t slow = hub.Join(true);
  uint64_t quick = hub.Join(true);
  std::string got;
  // With "<=" the loop publishes one event more than the limit, which is enough to overfill the
  // queue that nobody empties.
  for (size_t i = 0; i <= EventHub::kQueueLimit; ++i) {
    hub.Publish("card-placed", "{}", false);
    got.clear();
    ASSERT_EQ(hub.Take(quick, std::chrono::milliseconds(10), got), EventHub::Wait::Events);
  }
  EXPECT_EQ(hub.Take(slow, std::chrono::milliseconds(10), got), EventHub::Wait::Gone);
  hub.Leave(slow);
  EXPECT_EQ(hub.ListenerCount(), 1u);
}

TEST(EventHub, CloseWakesAWaitingListener) {
  EventHub hub;
  uint64_t id = hub.Join(true);
  std::string state;
  // Takes the card state queued by Join. If it were left there, the second Take would return with
  // it at once and would not be waiting when Close comes.
  ASSERT_EQ(hub.Take(id, std::chrono::milliseconds(10), state), EventHub::Wait::Events);
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    hub.Close();
  });
  std::string got;
  auto start = std::chrono::steady_clock::now();
  // The wait allows 10 seconds and Close comes after about 20 milliseconds, so returning within 5
  // seconds shows that Close ended the wait. These checks are EXPECT and not ASSERT: returning
  // before the join would destroy a running std::thread, which ends the whole program.
  EXPECT_EQ(hub.Take(id, std::chrono::seconds(10), got), EventHub::Wait::Gone);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  closer.join();
}

// An error of the service's own has its kind as "code" and the library's status beside it. For the
// kind Library the status itself becomes the "code", and there is no separate "status".
// `moduleCode` is written even when it is 0.
TEST(ServiceErrors, OneShapeWithTheLibrarysStatus) {
  ServiceError unavailable = MakeError(ErrorKind::ReaderUnavailable, "No reader.");
  unavailable.libraryStatus = "NoReader";
  EXPECT_EQ(HttpStatusOf(unavailable), 503);
  EXPECT_EQ(
      ErrorJson(unavailable).dump(),
      R"({"error":{"code":"ReaderUnavailable","status":"NoReader","message":"No reader.","moduleCode":0}})");
  ServiceError refused = MakeError(ErrorKind::Library, "The reader module reported a failure.");
  refused.libraryStatus = "ModuleRefused";
  refused.moduleCode = 65;
  EXPECT_EQ(
      ErrorJson(refused).dump(),
      R"({"error":{"code":"ModuleRefused","message":"The reader module reported a failure.","moduleCode":65}})");
  EXPECT_EQ(HttpStatusOf(MakeError(ErrorKind::NoCard, "x")), 422);
  EXPECT_EQ(HttpStatusOf(MakeError(ErrorKind::Busy, "x")), 409);
}

// The text is split at its first colon, so the second example keeps the colons before and inside
// the path. The sentence then gets a capital letter and a full stop, ready to be shown.
TEST(ServiceErrors, TheLibrarysLastErrorText) {
  std::string status, sentence;
  SplitLibraryError(
      "NoModule: the reader-module library or one of its required entry points is missing", status,
      sentence);
  EXPECT_EQ(status, "NoModule");
  EXPECT_EQ(sentence, "The reader-module library or one of its required entry points is missing.");
  SplitLibraryError(
      "FileNotWritten: the card was read but an output file could not be written: C:\\x", status,
      sentence);
  EXPECT_EQ(status, "FileNotWritten");
  EXPECT_EQ(sentence, "The card was read but an output file could not be written: C:\\x.");
}

// An empty letter is a valid one and stands for the resident card. An unknown letter gives a null
// pointer, so callers must check before they use the result.
TEST(CardFieldTable, KindsByTheirLetter) {
  EXPECT_STREQ(KindByCertType("")->kindName, "resident");
  EXPECT_STREQ(KindByCertType("I")->kindName, "foreign-old");
  EXPECT_STREQ(KindByCertType("J")->kindName, "permit");
  EXPECT_STREQ(KindByCertType("Y")->kindName, "foreign-new");
  EXPECT_EQ(KindByCertType("X"), nullptr);
  size_t count = 0;
  // The table and the list of names to bind are kept separately. A field whose export is missing
  // from the list would never be bound, so each field of the four kinds is looked up in it.
  const char* const* names = FieldExportNames(count);
  for (const char* letter : {"", "I", "J", "Y"}) {
    const CardKindFields* kind = KindByCertType(letter);
    for (size_t i = 0; i < kind->fieldCount; ++i) {
      bool bound = false;
      for (size_t n = 0; n < count; ++n)
        bound = bound || std::string(names[n]) == kind->fields[i].exportName;
      EXPECT_TRUE(bound) << kind->fields[i].exportName << " is not in the binding's list";
    }
  }
}

// A host may read a card itself between two polls, and the hub compares that answer with its
// stored read. Extra "faces" do not make it another card, and the stored read stays as it was,
// without them. A different name, or an answer with no card in it, drops the stored read, while
// the state still says that a card is present.
TEST(EventHub, AHostsReadOfAnotherCardDropsTheStoredRead) {
  const Json first = Json::parse(R"({"kind":"resident","fields":{"PeopleName":"A"},"photo":null})");
  Json sameCard = first;
  sameCard["faces"] = {{"front", nullptr}, {"back", nullptr}};
  Json otherCard = first;
  otherCard["fields"]["PeopleName"] = "B";
  const std::string placed = "event: card-state\ndata: {\"cardPresent\":true}\n\n";
  const std::string storedRead = "event: card-read\ndata: " + first.dump() + "\n\n";
  struct Case {
    const char* what;
    Json hostRead;
    std::string newListenerGets;
  };
  const Case cases[] = {
      {"the same card, read without faces", sameCard, placed + storedRead},
      {"another card, swapped within one poll", otherCard, placed},
      {"an answer that is no card", Json::object(), placed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventHub hub;
    hub.Publish("card-placed", "{}", false);
    hub.Publish("card-read", first.dump(), true);
    hub.HostRead(c.hostRead);
    std::string got;
    // The listener joins after the host's read, so what it gets is exactly what the hub still
    // remembers.
    ASSERT_EQ(hub.Take(hub.Join(true), std::chrono::milliseconds(10), got), EventHub::Wait::Events);
    EXPECT_EQ(got, c.newListenerGets);
  }
}

}  // namespace
}  // namespace idmod_service
