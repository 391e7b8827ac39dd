// The remote view's portable rules: the token and its check, the address and the Host header, the
// settings lines, the request reading and routing, the input batches and the connection caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "http_reader.h"
#include "input_batch.h"
#include "plugin/orvik_api.h"
#include "plugin/remote_seam.h"
#include "plugin/remote_settings.h"
#include "plugin/window_registry.h"
#include "plugin/window_state.h"
#include "remote_address.h"
#include "remote_limits.h"
#include "remote_page.h"
#include "remote_route.h"
#include "remote_token.h"
#include "remote_view.h"
#include "stand_in_remote.h"
#include "test_support.h"

namespace orvik {
namespace {

// Each token goes into a set, which drops duplicates, so 64 entries at the end mean that no two of
// the 64 draws were equal.
TEST(RemoteToken, IsFreshLowercaseHexFromTheGeneratorAndEmptyWhenItFails) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string token = MakeRemoteToken();
    EXPECT_TRUE(IsRemoteToken(token)) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 64u);
  ::standin::SetRandomWorks(false);
  EXPECT_EQ(MakeRemoteToken(), "");
  ::standin::SetRandomWorks(true);
}

// The near misses differ from the token in one respect each, so a comparison that stops early,
// ignores case or compares only the shorter length fails at least one row. The row of 32 NUL
// characters has the right length, so a length check alone does not turn it away.
TEST(RemoteToken, MatchesOnlyItselfWhateverTheOfferedLengthOrCase) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string offered;
    bool matches;
  } cases[] = {
      {token, true},
      {"0123456789abcdef0123456789abcdee", false},  // last digit
      {"1123456789abcdef0123456789abcdef", false},  // first digit
      {"0123456789ABCDEF0123456789ABCDEF", false},  // upper case is another token
      {token.substr(0, 31), false},
      {token + "0", false},
      {"", false},
      {std::string(32, '\0'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenMatches(c.offered, token), c.matches) << c.offered;
  // A view without a token lets nothing in, not even an empty or all-zero offer.
  EXPECT_FALSE(TokenMatches("", ""));
  EXPECT_FALSE(TokenMatches(std::string(32, '\0'), ""));
  // The first text has the right length but ends in g, which is no hex digit; the second is all
  // hex but has 31 digits.
  for (const char* text : {"0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcde", ""}) {
    EXPECT_FALSE(IsRemoteToken(text)) << text;
  }
}

TEST(RemoteSettings, LinesReadAsTheirChoicesAndFallBackToTheDefaults) {
  EXPECT_EQ(RemoteModeOf(0), RemoteMode::Off);
  EXPECT_EQ(RemoteModeOf(1), RemoteMode::Loopback);
  EXPECT_EQ(RemoteModeOf(2), RemoteMode::Network);
  EXPECT_EQ(RemoteModeOf(3), RemoteMode::Off);
  EXPECT_EQ(RemoteModeOf(-1), RemoteMode::Off);
  // A setting of 0 means a port chosen by slot: 8716 + slot - 1, so slot 5 gives 8720. A setting
  // from the valid range wins whatever the slot (9000 in slot 3 stays 9000), and one outside it,
  // such as 65536 or -5, counts as 0. Slot 0 and slot 60000 both give 8716; the latter would
  // otherwise come to 68715, past the last port.
  struct Port {
    int32_t setting, slot, port;
  } ports[] = {{0, 1, 8716},     {0, 2, 8717},  {0, 5, 8720}, {9000, 3, 9000}, {65535, 1, 65535},
               {65536, 1, 8716}, {-5, 2, 8717}, {0, 0, 8716}, {0, 60000, 8716}};
  for (const Port& p : ports) EXPECT_EQ(RemotePortFor(p.setting, p.slot), p.port) << p.setting << " " << p.slot;
  EXPECT_EQ(RemoteFrameRateOf(15), 15);
  EXPECT_EQ(RemoteFrameRateOf(30), 30);
  // Rates other than the two choices are not rounded to the nearer one: 0 reads as 30, not as 15.
  EXPECT_EQ(RemoteFrameRateOf(0), 30);
  EXPECT_EQ(RemoteFrameRateOf(60), 30);
}

// The port is 8716 in every row, so a header with 8717 or with no port is refused even when its
// host is right. Loopback literals pass also when a network address is reported, but not the other
// way round. The last two rows hold the right address with text after or before it, which a prefix
// or substring match would let through.
TEST(RemoteAddress, HostHeaderNamesTheReportedHostOrALoopbackLiteralWithThePort) {
  struct Case {
    const char* header;
    const char* reported;
    bool allowed;
  } cases[] = {
      {"127.0.0.1:8716", "127.0.0.1", true},
      {"[::1]:8716", "127.0.0.1", true},
      {"192.168.1.20:8716", "192.168.1.20", true},
      {"127.0.0.1:8716", "192.168.1.20", true},
      {"192.168.1.20:8716", "127.0.0.1", false},  // this computer only: no other address
      {"localhost:8716", "127.0.0.1", false},     // a name can be rebound; only literals pass
      {"evil.example:8716", "127.0.0.1", false},
      {"127.0.0.1:8717", "127.0.0.1", false},
      {"127.0.0.1", "127.0.0.1", false},
      {"", "127.0.0.1", false},
      {"127.0.0.1.evil.example:8716", "127.0.0.1", false},
      {"x127.0.0.1:8716", "127.0.0.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HostHeaderAllowed(c.header, c.reported, 8716), c.allowed) << c.header;
  EXPECT_EQ(RemoteViewUrl("127.0.0.1", 8716, "ab"), "http://127.0.0.1:8716/?t=ab");
}

// The steps build on one record, changing one condition at a time: port, mode, token, then the
// port being taken. The fields are stored directly, so no window is needed. The second argument
// stands for the machine's network address and counts only in mode 2.
TEST(RemoteAddress, TheRecordReportsItsAddressOnlyWhileTheViewIsOnWithATokenAndItsPort) {
  WindowState state;
  state.remotePort.store(8717);
  EXPECT_EQ(RemoteViewAddressOf(state, "192.0.2.10"), "");
  state.remoteView.store(1);
  EXPECT_EQ(RemoteViewAddressOf(state, "192.0.2.10"), "") << "no token made yet";
  EnsureRemoteToken(state);
  // Copied into a string of its own, because the record's token is replaced further down and the
  // old one is still needed for the comparison.
  const std::string token = std::string(state.remoteToken.load().View());
  ASSERT_TRUE(IsRemoteToken(token));
  EXPECT_EQ(RemoteViewAddressOf(state, "192.0.2.10"), "http://127.0.0.1:8717/?t=" + token);
  state.remoteView.store(2);
  EXPECT_EQ(RemoteViewAddressOf(state, "192.0.2.10"), "http://192.0.2.10:8717/?t=" + token);
  // Mode 2 with no network address to report falls back to the loopback address rather than giving
  // an address with an empty host.
  EXPECT_EQ(RemoteViewAddressOf(state, ""), "http://127.0.0.1:8717/?t=" + token) << "no default route";
  EnsureRemoteToken(state);
  EXPECT_EQ(std::string(state.remoteToken.load().View()), token) << "a token is made once";
  ReplaceRemoteToken(state);
  EXPECT_NE(std::string(state.remoteToken.load().View()), token);
  // A taken port hides the address although the view is on and has a token. The flag is cleared
  // again before the mode goes to 0, so that the last check shows the mode alone is enough to
  // empty the address.
  state.remotePortTaken.store(true);
  EXPECT_EQ(RemoteViewAddressOf(state, "192.0.2.10"), "");
  state.remotePortTaken.store(false);
  state.remoteView.store(0);
  EXPECT_EQ(RemoteViewAddressOf(state, "192.0.2.10"), "");
}

// Offers all the bytes in a single call and drops the count of those used, so it suits only cases
// where the resulting state is all that matters.
HttpReader::State ReadAll(HttpReader& reader, const std::string& bytes) {
  std::size_t used = 0;
  return reader.Feed(bytes.data(), bytes.size(), used);
}

TEST(RemoteRequests, TheReaderTakesGetsWithinTheCapsAndRefusesTheRest) {
  using State = HttpReader::State;
  // A head that merely stops early is NeedMore, not an error, since the rest may come with a later
  // read. The chunked row is a GET, which shows that a body is refused for itself and not because
  // of the method. Both long rows put kRequestHeadLimit characters in one part, so the text around
  // them takes the head over the limit.
  struct Case {
    const char* name;
    std::string bytes;
    State state;
  } cases[] = {
      {"get", "GET /?t=a HTTP/1.1\r\nHost: 127.0.0.1:8716\r\n\r\n", State::Ready},
      {"half a head", "GET /?t=a HTTP/1.1\r\nHost: 127.0", State::NeedMore},
      {"garbage", "\x16\x03\x01\x02\x00 hello\r\n\r\n", State::Malformed},
      {"long head", "GET / HTTP/1.1\r\nX: " + std::string(kRequestHeadLimit, 'a') + "\r\n\r\n", State::TooLarge},
      {"long target", "GET /" + std::string(kRequestHeadLimit, 'a') + " HTTP/1.1\r\n\r\n", State::TooLarge},
      {"body", "POST /input HTTP/1.1\r\nHost: h:1\r\nContent-Length: 5\r\n\r\nhello", State::BodySent},
      {"chunked", "GET / HTTP/1.1\r\nHost: h:1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", State::BodySent},
  };
  for (const Case& c : cases) {
    // A new reader for each case, since a reader keeps its progress between feeds and would carry
    // one case's state into the next.
    HttpReader reader;
    EXPECT_EQ(ReadAll(reader, c.bytes), c.state) << c.name;
  }
  // Two requests in one read: the first is taken, the rest waits for the next.
  HttpReader reader;
  const std::string two = "GET /a?t=1 HTTP/1.1\r\nHost: x:1\r\n\r\nGET /b HTTP/1.1\r\nHost: x:1\r\n\r\n";
  std::size_t used = 0;
  ASSERT_EQ(reader.Feed(two.data(), two.size(), used), State::Ready);
  EXPECT_EQ(reader.Request().target, "/a?t=1");
  EXPECT_EQ(reader.Request().host, "x:1");
  // The request has no Connection header; HTTP/1.1 keeps a connection open unless told otherwise.
  EXPECT_TRUE(reader.Request().keepAlive);
  reader.Next();
  std::size_t more = 0;
  // The caller offers the unused bytes again, starting at the count the first Feed reported. Next
  // has to come first, so that the reader starts on a new request instead of staying at the
  // finished one.
  ASSERT_EQ(reader.Feed(two.data() + used, two.size() - used, more), State::Ready);
  EXPECT_EQ(reader.Request().target, "/b");
}

// The statuses show the order of the checks. An unknown path gives 403 without the token and 404
// with it, so paths cannot be probed from outside. A wrong host gives 421 even with the right
// token, and a missing or malformed viewer key gives 400 only once the token has passed. The token
// may stand anywhere in the query: the input row has it last.
TEST(RemoteRequests, RoutingChecksMethodHostAndTokenBeforeThePath) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  const ViewAccess access{token, "127.0.0.1", 8716};
  const std::string t = "t=" + token;
  struct Case {
    bool get;
    std::string target;
    std::string host;
    Route route;
    int status;
  } cases[] = {
      {true, "/?" + t, "127.0.0.1:8716", Route::Page, 200},
      {true, "/page.js?" + t, "[::1]:8716", Route::Script, 200},
      {true, "/page.css?" + t, "127.0.0.1:8716", Route::Style, 200},
      {true, "/stream?" + t + "&v=abcdef012345", "127.0.0.1:8716", Route::Stream, 200},
      {true, "/input?v=abcdef012345&e=m_1_0_0_0.5_0.5_0&" + t, "127.0.0.1:8716", Route::Input, 200},
      {true, "/", "127.0.0.1:8716", Route::Refused, 403},
      {true, "/?t=0123456789abcdef0123456789abcdee", "127.0.0.1:8716", Route::Refused, 403},
      {true, "/nothing-here", "127.0.0.1:8716", Route::Refused, 403},  // nothing said without the token
      {true, "/nothing-here?" + t, "127.0.0.1:8716", Route::Refused, 404},
      {true, "/?" + t, "attacker.example:8716", Route::Refused, 421},
      {true, "/?" + t, "localhost:8716", Route::Refused, 421},
      {false, "/?" + t, "127.0.0.1:8716", Route::Refused, 405},
      {true, "/stream?" + t, "127.0.0.1:8716", Route::Refused, 400},  // no viewer key
      {true, "/stream?" + t + "&v=ABC", "127.0.0.1:8716", Route::Refused, 400},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.isGet = c.get;
    request.target = c.target;
    request.host = c.host;
    const RouteDecision decision = RouteRequest(request, access);
    EXPECT_EQ(decision.route, c.route) << c.target << " " << c.host;
    EXPECT_EQ(decision.status, c.status) << c.target << " " << c.host;
  }
}

TEST(RemoteRequests, EveryAnswerCarriesTheSecurityHeadersAndNoCors) {
  // One head for a page, one for a refusal and one for the stream, because a refusal or an endless
  // answer needs the same headers as a page.
  for (const std::string& head :
       {ResponseHead(200, "text/html", 10, true), ResponseHead(403, "text/plain", 9, false), StreamHead()}) {
    EXPECT_NE(head.find("Cache-Control: no-store\r\n"), std::string::npos);
    EXPECT_NE(head.find("Referrer-Policy: no-referrer\r\n"), std::string::npos);
    EXPECT_NE(head.find("X-Content-Type-Options: nosniff\r\n"), std::string::npos);
    EXPECT_NE(head.find("frame-ancestors 'none'"), std::string::npos);
    // Without these headers a browser does not let a script from another origin read the answer.
    EXPECT_EQ(head.find("Access-Control"), std::string::npos);
  }
  // The search covers the whole page, so even a harmless mention, such as an XML namespace address
  // in an inline SVG, would fail it.
  EXPECT_EQ(PageHtml("TOKEN").find("http"), std::string::npos) << "nothing from elsewhere";
}

// Actions are joined by "~" and each has seven fields joined by "_": kind, pointer, touch, button,
// x, y and wheel notches. So "d_3_1_0_0.25000_0.75000_0.000" is finger 3 going down with button 0
// at a quarter of the width and three quarters of the height. The source, 7 here, is not in the
// text; the caller supplies it, so a page cannot name another viewer's.
TEST(RemoteInput, BatchesReadAsPointersOrNotAtAll) {
  std::vector<RemotePointer> read;
  ASSERT_TRUE(ParseInputBatch("d_3_1_0_0.25000_0.75000_0.000~m_3_1_0_0.3_0.8_0~u_3_1_0_0.3_0.8_0~w_1_0_0_0.5_0.5_-1.5",
                              7, read));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].kind, RemotePointer::Kind::Down);
  EXPECT_EQ(read[0].source, 7u);
  EXPECT_EQ(read[0].pointerId, 3u);
  EXPECT_TRUE(read[0].touch);
  EXPECT_FLOAT_EQ(read[0].x, 0.25f);
  EXPECT_FLOAT_EQ(read[0].y, 0.75f);
  EXPECT_EQ(read[2].kind, RemotePointer::Kind::Up);
  EXPECT_EQ(read[3].kind, RemotePointer::Kind::Wheel);
  EXPECT_FLOAT_EQ(read[3].wheelNotches, -1.5f);
  std::string full;
  // The separator goes before every action but the first, since a trailing "~" would make an empty
  // last action and have the batch refused.
  for (std::size_t i = 0; i < kMaxBatchEvents; ++i) full += (i ? "~" : "") + std::string("m_1_0_0_0.5_0.5_0");
  const char* refused[] = {
      "x_1_0_0_0.5_0.5_0",    // no such kind
      "d_1_0_0_0.5_0.5",      // a field short
      "d_1_0_0_0.5_0.5_0_9",  // a field over
      "d_1_2_0_0.5_0.5_0",    // touch is 0 or 1
      "d_1_0_1_0.5_0.5_0",    // the middle button is not taken
      "d_-1_0_0_0.5_0.5_0",   // no negative pointer
      "d_1_0_0_0x1p3_0.5_0",  // hexadecimal floats are no page's
      "d_1_0_0_nan_0.5_0",    // nor words
      "d_1_0_0_inf_0.5_0",
      "d_1_0_0_0.5_0.5_0~",  // an empty last action
      "d_1_0_0_0.5__0",      // an empty number
  };
  for (const char* batch : refused) {
    // A new vector for each batch, so that an action left behind by one refused text cannot be
    // mistaken for another's.
    std::vector<RemotePointer> none;
    EXPECT_FALSE(ParseInputBatch(batch, 1, none)) << batch;
    EXPECT_TRUE(none.empty()) << batch;
  }
  std::vector<RemotePointer> capped;
  EXPECT_TRUE(ParseInputBatch(full, 1, capped));
  EXPECT_FALSE(ParseInputBatch(full + "~m_1_0_0_0.5_0.5_0", 1, capped)) << "over the cap";
  // The vector is not cleared between the two calls, so it still holds the full batch that was
  // accepted. Actions added before the refusal would make it longer, and clearing it would make it
  // empty.
  EXPECT_EQ(capped.size(), kMaxBatchEvents) << "a refused batch adds nothing";
}

// The three pools are filled one after another without being emptied, so each one's success while
// the others are full shows that they share no count.
TEST(RemoteLimits, ViewersWaitingAndKeptConnectionsAreCappedApart) {
  ConnectionCounts counts;
  for (int i = 0; i < kMaxWaitingConnections; ++i) ASSERT_TRUE(counts.TryOpenWaiting());
  EXPECT_FALSE(counts.TryOpenWaiting()) << "the seventeenth waiting connection";
  for (int i = 0; i < kMaxViewers; ++i) EXPECT_TRUE(counts.TryOpenViewer()) << "viewers are not held up by idle ones";
  EXPECT_FALSE(counts.TryOpenViewer()) << "a fifth viewer";
  // Giving back one place allows exactly one more, and the same is then shown for the waiting
  // connections.
  counts.CloseViewer();
  EXPECT_TRUE(counts.TryOpenViewer());
  counts.CloseWaiting();
  EXPECT_TRUE(counts.TryOpenWaiting());
  for (int i = 0; i < kMaxKeptConnections; ++i) ASSERT_TRUE(counts.TryOpenKept());
  EXPECT_FALSE(counts.TryOpenKept());
  // A refused attempt must not be counted: if the viewer over the cap had been, the total would
  // now be one too high.
  EXPECT_EQ(counts.Viewers(), kMaxViewers);
}

// The time is passed in, so the test needs no sleeping. All ten refusals happen at the same
// instant: the first four cost nothing, the fifth 250, and each later one doubles that up to 4000,
// where the tenth stays.
TEST(RemoteLimits, RepeatedRefusalsToOneAddressAreHeldLongerAndOthersAreNot) {
  RefusalPacer pacer;
  const auto start = RemoteClock::now();
  std::vector<long> delays;
  for (int i = 0; i < 10; ++i) delays.push_back(static_cast<long>(pacer.Refuse("10.0.0.5", start).count()));
  EXPECT_EQ(delays, (std::vector<long>{0, 0, 0, 0, 250, 500, 1000, 2000, 4000, 4000}));
  EXPECT_EQ(pacer.Refuse("10.0.0.6", start).count(), 0) << "another address is not slowed";
  // Had the earlier ten refusals still counted, this one would be held for 4000 again.
  EXPECT_EQ(pacer.Refuse("10.0.0.5", start + kRefusalMemory + std::chrono::seconds(1)).count(), 0)
      << "forgotten after a minute";
  // Many addresses cannot grow the table without bound; the oldest is forgotten.
  for (int i = 0; i < 1000; ++i) pacer.Refuse("192.0.2." + std::to_string(i), start);
}

// The export returns the length without the NUL, or 0 when there is no address, which becomes an
// empty string here. The buffer leaves ample room: the loopback address takes 25 characters and
// the token 32, 57 in all.
std::u16string UrlOf(int32_t id) {
  char16_t buffer[96] = {};
  const int32_t length = ORVIK_GetRemoteViewUrl(id, buffer, 96);
  return std::u16string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

// Widens character by character, which is right only for ASCII; the addresses compared here are.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(RemoteExport, TheAddressFitsOrTellsItsLengthAndIsZeroWhileOffOrUnknown) {
  testing::GameFolder folder;
  folder.MakeSettingsFolder();
  ::standin::TakeRemoteCalls();
  const int32_t id = ORVIK_CreateWindow(u"remote", 320, 240);
  ASSERT_NE(id, 0);
  const WindowStatePtr state = Registry().Find(id);
  ASSERT_TRUE(state);
  // The window is announced to the remote side even though its view is still off.
  EXPECT_EQ(::standin::TakeRemoteCalls().opened, 1);
  char16_t buffer[80];
  // A marker no address begins with, so that a call which should write nothing can be seen to have
  // left the buffer alone.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(ORVIK_GetRemoteViewUrl(id, buffer, 80), 0) << "off by default";
  EXPECT_EQ(ORVIK_GetRemoteViewUrl(id + 1000, buffer, 80), 0);
  EXPECT_EQ(buffer[0], u'#');
  // As the menu switches it on: the seam makes the token the first time.
  state->remoteView.store(1);
  RemoteViewChanged(*state);
  // Built only after RemoteViewChanged, because the token does not exist before it.
  const std::string expected = "http://127.0.0.1:8716/?t=" + std::string(state->remoteToken.load().View());
  const auto length = static_cast<int32_t>(expected.size());
  // A null buffer with no room is the way to ask for the length: 57 here, so the caller needs 58
  // characters.
  EXPECT_EQ(ORVIK_GetRemoteViewUrl(id, nullptr, 0), length);
  EXPECT_EQ(ORVIK_GetRemoteViewUrl(id, buffer, length), length) << "no room for the NUL";
  EXPECT_EQ(buffer[0], u'#') << "a buffer too small gets nothing";
  ASSERT_EQ(ORVIK_GetRemoteViewUrl(id, buffer, length + 1), length);
  // Read up to its NUL. The buffer was filled with '#', so a missing terminator would show as
  // extra characters at the end.
  EXPECT_EQ(std::u16string(buffer), Wide(expected));
  EXPECT_EQ(ORVIK_GetRemoteViewUrl(id, buffer, -5), length);
  ORVIK_DestroyWindow(id);
  EXPECT_EQ(ORVIK_GetRemoteViewUrl(id, buffer, 80), 0) << "a destroyed window";
  EXPECT_EQ(::standin::TakeRemoteCalls().closed, 1);
  // The close saved the view's lines, the new token among them.
  const std::string saved = folder.ReadSettings();
  // The four lines must stand together in this order. The token is taken as the last
  // kRemoteTokenDigits characters of the address, where it ends the query.
  EXPECT_NE(saved.find("remoteView=1\r\nremotePort=8716\r\nremoteFrameRate=30\r\nremoteToken=" +
                       expected.substr(expected.size() - kRemoteTokenDigits) + "\r\n"),
            std::string::npos)
      << saved;
}

// Each case goes the whole way from the settings text through a new window to the exported
// address. A port of 70000 is out of range and falls back to 8716, and a view of 7 is no mode and
// counts as off, so a good token beside it still gives no address.
TEST(RemoteExport, TheSettingsLinesChooseTheViewItsPortAndKeepAGoodToken) {
  const std::string kept = "00112233445566778899aabbccddeeff";
  struct Case {
    std::string lines;
    std::string url;  // "" when off; "*" for a fresh token
  } cases[] = {
      {"remoteView=1\r\nremotePort=9123\r\nremoteToken=" + kept + "\r\n", "http://127.0.0.1:9123/?t=" + kept},
      {"remoteView=2\r\nremoteToken=" + kept + "\r\n",
       std::string("http://") + ::standin::kNetworkHost + ":8716/?t=" + kept},
      {"remoteView=1\r\nremotePort=70000\r\nremoteToken=" + kept + "\r\n", "http://127.0.0.1:8716/?t=" + kept},
      {"remoteView=1\r\nremoteToken=NOT-A-TOKEN\r\n", "*"},
      {"remoteView=1\r\nremoteToken=" + kept + "0\r\n", "*"},  // too long for the line: not read
      {"remoteView=7\r\nremoteToken=" + kept + "\r\n", ""},
      {"remoteToken=" + kept + "\r\n", ""},
  };
  for (const Case& c : cases) {
    // A folder for each case, because closing a window saves its settings and they must not reach
    // the next case.
    testing::GameFolder folder;
    folder.WriteSettings(c.lines);
    const int32_t id = ORVIK_CreateWindow(u"remote", 320, 240);
    ASSERT_NE(id, 0);
    const std::u16string url = UrlOf(id);
    if (c.url == "*") {
      const std::string prefix = "http://127.0.0.1:8716/?t=";
      // An ASSERT, because substr below throws when the text is shorter than the prefix.
      ASSERT_EQ(url.size(), prefix.size() + kRemoteTokenDigits) << c.lines;
      EXPECT_EQ(url.substr(0, prefix.size()), Wide(prefix));
      // In the row with one digit too many, cutting the line down to 32 digits would give the kept
      // token back; this shows that it is dropped whole.
      EXPECT_NE(url.substr(prefix.size()), Wide(kept));
    } else {
      EXPECT_EQ(url, Wide(c.url)) << c.lines;
    }
    // Frees the window's slot before the next case. The default port follows the slot, so a window
    // left open would move the next one from 8716 to 8717.
    ORVIK_DestroyWindow(id);
  }
}

}  // namespace
}  // namespace orvik
