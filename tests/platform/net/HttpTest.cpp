/*
 * Runs the HTTP client against a small server on this machine and checks every kind of outcome:
 * text, pictures, error statuses, redirects, refused addresses, timeouts and size limits.
 * getText() and getPicture() return a request at once, the transfer runs on a worker thread, and
 * poll() later fills in the result and runs the callback on the thread that called it. Tests
 * therefore have to keep polling, through pollUntilDone() or an engine with an HttpSystem, before
 * they read a result.
 */
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpSystem.h"
#include "support/LocalHttpServer.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

// Write callback for stb_image_write. `context` is the string that collects the file; appending
// keeps it right however many pieces the data comes in.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// A 3 x 2 PNG: top row red, green, blue; bottom row half-transparent white, black, grey.
std::string testPng() {
    const unsigned char px[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                255, 255, 255, 128, 0, 0,   0, 255, 100, 100, 100, 255};
    std::string out;
    // The arguments are width 3, height 2, 4 channels and a row length of 3 * 4 = 12 bytes.
    stbi_write_png_to_func(appendBytes, &out, 3, 2, 4, px, 3 * 4);
    return out;
}

std::string greyPng() {
    // One channel only, so the decoder has to widen it to RGBA.
    const unsigned char px[] = {7, 200};
    std::string out;
    stbi_write_png_to_func(appendBytes, &out, 2, 1, 1, px, 2);
    return out;
}

// A valid 1 x 1 PNG whose header claims 16000 x 16000 pixels (which stb_image alone would accept).
std::string hugeClaimPng() {
    const unsigned char px[] = {1, 2, 3, 4};
    std::string out;
    stbi_write_png_to_func(appendBytes, &out, 1, 1, 4, px, 4);
    const unsigned char big[] = {0, 0, 0x3E, 0x80};  // 16000, big-endian
    // In a PNG the 8-byte signature and the 8 bytes of chunk length and type come first, which
    // puts the width at byte 16 and the height at byte 20. Decoded as RGBA, the claimed size would
    // take about 1 GB.
    std::memcpy(out.data() + 16, big, 4);
    std::memcpy(out.data() + 20, big, 4);
    return out;
}

// A port that refuses connections: bound, never listening, held for the object's life (so no other
// test running at the same time can take it).
class RefusingPort {
  public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        // The port stays zero, so the system picks a free one; getsockname() below reads back
        // which.
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // Closing the socket gives the port back, so the object must outlive the requests sent to it.
    ~RefusingPort() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Polls like a frame loop until `request` is done or the time runs out.
bool pollUntilDone(Http& http, const HttpRequest& request, double seconds = 10) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // Only poll() can make the request done, so it has to be called inside the loop. The deadline
    // turns a request that never finishes into a failed test instead of a hang.
    while (!request.done() && Clock::now() < deadline) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return request.done();
}

class HttpTest : public ::testing::Test {
  protected:
    // The log is shared by all tests, so it is emptied to let a test find only its own messages.
    void SetUp() override { Log::clear(); }

    // Each path maps to a status and a body, then optionally a delay in milliseconds, a redirect
    // target and a flag for a body that never ends. The server is built anew for each test, so
    // requests() starts empty.
    loghaul::test::LocalHttpServer server{{
        {"/list.txt", {200, "pic.png;com.example.other\r\nb.png,com.example.b\r\n"}},
        {"/empty", {200, ""}},
        {"/missing", {404, "not here"}},
        {"/boom", {500, "oops"}},
        {"/pic.png", {200, testPng()}},
        {"/grey.png", {200, greyPng()}},
        {"/not-a-picture.png", {200, "<html>surprise</html>"}},
        {"/truncated.png", {200, testPng().substr(0, 40)}},
        {"/huge.png", {200, hugeClaimPng()}},
        {"/slow", {200, "late", 3000}},
        {"/medium", {200, "medium", 600}},
        {"/big", {200, std::string(5000, 'b')}},
        {"/endless", {200, std::string(4096, 'e'), 0, "", true}},
        {"/moved", {302, "", 0, "/list.txt"}},
        {"/to-file", {302, "", 0, "file:///etc/hostname"}},
    }};
};

}  // namespace

TEST_F(HttpTest, TextArrivesOnlyThroughPollOnTheCallingThread) {
    Http http;
    std::thread::id callbackThread;
    int calls = 0;
    HttpResult seen;
    auto request = http.getText(server.url("/list.txt"), [&](const HttpResult& r) {
        callbackThread = std::this_thread::get_id();
        seen = r;
        ++calls;
    });
    // A request counts as pending until it is delivered, not just until its transfer ends.
    EXPECT_EQ(http.pending(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // long enough to finish
    EXPECT_FALSE(request->done()) << "nothing is delivered before poll()";
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(pollUntilDone(http, *request));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(seen.ok);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.text, "pic.png;com.example.other\r\nb.png,com.example.b\r\n");
    EXPECT_EQ(request->result().text, seen.text);
    EXPECT_EQ(http.pending(), 0);
    // A further poll() must not run the callback of a finished request again.
    http.poll();
    EXPECT_EQ(calls, 1) << "delivered once";
}

TEST_F(HttpTest, OutcomesOfTextRequests) {
    struct Case {
        std::string url;
        bool ok;
        long status;
        std::string text;
        std::string errorFragment;
    };
    // Declared here so that the port stays taken, and refusing, while the cases run.
    RefusingPort refusing;
    const Case cases[] = {
        {server.url("/empty"), true, 200, "", ""},
        {server.url("/missing"), false, 404, "", "404"},
        {server.url("/boom"), false, 500, "", "500"},
        {server.url("/moved"), true, 200, "pic.png;com.example.other\r\nb.png,com.example.b\r\n", ""},
        {server.url("/to-file"), false, 302, "", ""},
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/x", false, 0, "", ""},
        {"HTTP://127.0.0.1:" + server.url("/empty").substr(17), true, 200, "", ""},
    };
    Http http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = http.getText(c.url);
        ASSERT_TRUE(pollUntilDone(http, *request));
        const auto& r = request->result();
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.text, c.text);
        // The result keeps the address that was asked for, even after a redirect.
        EXPECT_EQ(r.url, c.url);
        if (!c.ok) {
            EXPECT_FALSE(r.error.empty());
            // An empty fragment is found in any string, so those cases only require that there is
            // some error text.
            EXPECT_NE(r.error.find(c.errorFragment), std::string::npos) << r.error;
            EXPECT_TRUE(Log::contains("HTTP GET " + c.url + " failed", LogLevel::Warning));
        }
    }
}

TEST_F(HttpTest, OnlyHttpAndHttpsAddressesAreFetched) {
    const std::string refused[] = {
        "",        "file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/list.txt",
        "http://", "javascript:alert(1)"};
    Http http;
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        int calls = 0;
        auto request = http.getText(url, [&](const HttpResult&) { ++calls; });
        // Callers can rely on the callback never running inside getText(), even when the address
        // is refused at once.
        EXPECT_FALSE(request->done()) << "refusals are delivered by poll() too";
        // poll() returns how many requests it delivered. One call is enough, as a refusal waits
        // for no transfer.
        EXPECT_EQ(http.poll(), 1);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(request->result().ok);
        EXPECT_NE(request->result().error.find("http"), std::string::npos);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpTest, PicturesDecodeToRgba) {
    Http http;
    auto colour = http.getPicture(server.url("/pic.png"));
    auto grey = http.getPicture(server.url("/grey.png"));
    ASSERT_TRUE(pollUntilDone(http, *colour));
    // Both transfers run side by side, so this one may already have been delivered while waiting
    // for the first.
    ASSERT_TRUE(pollUntilDone(http, *grey));

    const auto& c = colour->result();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.image.width, 3);
    EXPECT_EQ(c.image.height, 2);
    EXPECT_EQ(c.image.pixels.size(), 3u * 2u * 4u);
    // at(x, y) packs a pixel as 0xRRGGBBAA, with row 0 at the top. Alpha is kept as stored: 128
    // gives 0x80 in the lower row.
    EXPECT_EQ(c.image.at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(c.image.at(1, 0), 0x00FF00FFu);
    EXPECT_EQ(c.image.at(2, 0), 0x0000FFFFu);
    EXPECT_EQ(c.image.at(0, 1), 0xFFFFFF80u);
    EXPECT_EQ(c.image.at(2, 1), 0x646464FFu);
    EXPECT_TRUE(c.text.empty());

    const auto& g = grey->result();
    ASSERT_TRUE(g.ok) << g.error;
    // The grey value is copied into red, green and blue with full alpha: 7 gives 0x070707FF and
    // 200 gives 0xC8C8C8FF.
    EXPECT_EQ(g.image.at(0, 0), 0x070707FFu);
    EXPECT_EQ(g.image.at(1, 0), 0xC8C8C8FFu);
}

TEST_F(HttpTest, BadPicturesAreErrorResults) {
    // The truncated file keeps 40 bytes, enough for the whole 33-byte signature and header, so its
    // size can be read and the failure comes from the picture data. The huge one is refused for
    // the size it claims. A 404 is reported as such and not as a picture that fails to decode.
    const std::pair<const char*, const char*> cases[] = {
        {"/not-a-picture.png", "decode"},
        {"/truncated.png", "decode"},
        {"/huge.png", "too large"},
        {"/empty", "decode"},
        {"/missing", "404"},
    };
    Http http;
    for (const auto& [path, fragment] : cases) {
        SCOPED_TRACE(path);
        auto request = http.getPicture(server.url(path));
        ASSERT_TRUE(pollUntilDone(http, *request));
        const auto& r = request->result();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.image.empty());
        EXPECT_NE(r.error.find(fragment), std::string::npos) << r.error;
    }
}

TEST_F(HttpTest, SlowServerTimesOut) {
    Http::Options options;
    options.timeoutSeconds = 0.3;
    Http http(options);
    auto began = Clock::now();
    auto request = http.getText(server.url("/slow"));
    ASSERT_TRUE(pollUntilDone(http, *request));
    // The server holds its answer back for 3 s, so finishing under 2.5 s proves that the client
    // gave up by itself. The wide margin is for busy machines.
    EXPECT_LT(Clock::now() - began, std::chrono::milliseconds(2500));
    EXPECT_FALSE(request->result().ok);
    EXPECT_NE(request->result().error.find("timed out"), std::string::npos) << request->result().error;
}

TEST_F(HttpTest, AnswerOverTheSizeLimitIsRefused) {
    Http::Options options;
    options.maxBodyBytes = 1000;
    Http http(options);
    auto request = http.getText(server.url("/big"));
    ASSERT_TRUE(pollUntilDone(http, *request));
    EXPECT_FALSE(request->result().ok);
    // The part received before the limit is not handed out, so a cut-off body cannot be taken for
    // a whole one.
    EXPECT_TRUE(request->result().text.empty());
    EXPECT_NE(request->result().error.find("larger"), std::string::npos) << request->result().error;
}

TEST_F(HttpTest, ARequestsOwnBodyLimitStopsTheTransfer) {
    Http::Options small;
    small.maxBodyBytes = 2000;
    Http smallHttp(small);
    Http http;
    struct Case {
        // A reference, so that the rows can choose between the two clients, which differ in their
        // own limit.
        Http& http;
        const char* path;
        size_t requestLimit;
        std::string errorFragment;  // empty: the answer arrives
    };
    // The smaller of the two limits counts: 1,000,000 against 2000 gives 2000. A request limit of
    // 0 means none of its own, which leaves the client's 2000. A body of exactly the limit, 5000
    // bytes, still passes.
    const Case cases[] = {
        {http, "/big", 1000, "larger than 1000 bytes"},  // a declared length, refused at once
        {http, "/big", 5000, ""},
        {http, "/endless", 64 * 1024, "larger than 65536 bytes"},  // cut off as it streams
        {smallHttp, "/big", 1'000'000, "larger than 2000 bytes"},  // never above the Http's own limit
        {smallHttp, "/endless", 0, "larger than 2000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.requestLimit));
        Http::TextOptions text;
        text.maxBodyBytes = c.requestLimit;
        auto request = c.http.getText(server.url(c.path), text);
        ASSERT_TRUE(pollUntilDone(c.http, *request));
        const auto& r = request->result();
        EXPECT_EQ(r.ok, c.errorFragment.empty()) << r.error;
        if (r.ok) {
            EXPECT_EQ(r.text.size(), 5000u);
        } else {
            EXPECT_TRUE(r.text.empty());
            EXPECT_NE(r.error.find(c.errorFragment), std::string::npos) << r.error;
        }
    }
}

TEST_F(HttpTest, TheParseStepRunsOnTheWorkerAndOnlyItsValueIsDelivered) {
    Http http;
    // Atomic because the worker writes it and the test thread reads it.
    std::atomic<std::thread::id> parsedOn{};
    Http::TextOptions text;
    text.parse = [&parsedOn](std::string_view body) {
        parsedOn = std::this_thread::get_id();
        // std::count() returns a std::ptrdiff_t here, and any_cast below must name exactly that
        // type. The list has two line ends, so the value is 2.
        return std::any(std::count(body.begin(), body.end(), '\n'));
    };
    // Needs no atomic: the callback runs inside poll(), on this same thread.
    std::thread::id deliveredOn;
    auto request = http.getText(server.url("/list.txt"), text,
                                [&](const HttpResult&) { deliveredOn = std::this_thread::get_id(); });
    ASSERT_TRUE(pollUntilDone(http, *request));
    const auto& r = request->result();
    ASSERT_TRUE(r.ok) << r.error;
    // A default id would mean that the step never ran, and the next check would then pass for the
    // wrong reason.
    EXPECT_NE(parsedOn.load(), std::thread::id{});
    EXPECT_NE(parsedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    ASSERT_TRUE(r.parsed.has_value());
    EXPECT_EQ(std::any_cast<std::ptrdiff_t>(r.parsed), 2);
    EXPECT_TRUE(r.text.empty()) << "the body is not kept once parsed";

    // A parse step that throws makes an error result; it is not run on a failed answer.
    int parses = 0;
    Http::TextOptions throwing;
    throwing.parse = [&parses](std::string_view) -> std::any {
        ++parses;
        throw std::runtime_error("bad list");
    };
    auto refused = http.getText(server.url("/list.txt"), throwing);
    auto missing = http.getText(server.url("/missing"), throwing);
    ASSERT_TRUE(pollUntilDone(http, *refused));
    ASSERT_TRUE(pollUntilDone(http, *missing));
    // The exception is caught on the worker and its message becomes the error text; the test
    // thread never sees it thrown.
    EXPECT_FALSE(refused->result().ok);
    EXPECT_NE(refused->result().error.find("bad list"), std::string::npos) << refused->result().error;
    EXPECT_FALSE(refused->result().parsed.has_value());
    EXPECT_FALSE(missing->result().ok);
    // One call for the list and none for the 404.
    EXPECT_EQ(parses, 1);
}

TEST_F(HttpTest, ASlowRequestDoesNotHoldUpOthers) {
    Http http;
    std::vector<std::string> order;
    // Started first but held back for 600 ms by the server, so it has to be delivered after the
    // ten others.
    auto slow = http.getText(server.url("/medium"), [&](const HttpResult& r) { order.push_back(r.text); });
    std::vector<std::shared_ptr<const HttpRequest>> fast;
    for (int i = 0; i < 10; ++i)
        fast.push_back(
            http.getText(server.url("/empty"), [&](const HttpResult&) { order.push_back("fast"); }));
    // Only the slow request is waited for; the fast ones must be delivered along the way.
    ASSERT_TRUE(pollUntilDone(http, *slow));
    ASSERT_EQ(order.size(), 11u);
    EXPECT_EQ(order.back(), "medium");
    for (const auto& f : fast) EXPECT_TRUE(f->done());
}

TEST_F(HttpTest, CallbackMayStartTheNextRequest) {
    Http http;
    // Declared outside the callback, which fills it from within poll(), so that the request can
    // still be followed after the callback returns.
    std::shared_ptr<const HttpRequest> second;
    auto first = http.getText(server.url("/list.txt"), [&](const HttpResult& r) {
        ASSERT_TRUE(r.ok);
        // Starts a request while poll() is still delivering, so poll() must cope with new requests
        // arriving during its callbacks.
        second = http.getPicture(server.url("/pic.png"));
    });
    ASSERT_TRUE(pollUntilDone(http, *first));
    ASSERT_TRUE(second);
    ASSERT_TRUE(pollUntilDone(http, *second));
    EXPECT_TRUE(second->result().ok);
}

TEST_F(HttpTest, DestroyingWithRequestsInFlightIsPromptAndSilent) {
    int calls = 0;
    auto began = Clock::now();
    std::shared_ptr<const HttpRequest> request;
    {
        Http http;
        request = http.getText(server.url("/slow"), [&](const HttpResult&) { ++calls; });
        // Gives the transfer time to get under way, so the client is destroyed in the middle of
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Under the server's delay of 3 s, so the destructor has to break off the transfer instead of
    // waiting for the answer.
    EXPECT_LT(Clock::now() - began, std::chrono::milliseconds(1500));
    EXPECT_EQ(calls, 0);
    // The request outlives its client and can still be asked, but it stays unfinished for good.
    EXPECT_FALSE(request->done());
}

TEST_F(HttpTest, TheFrameLoopDeliversCompletions) {
    // Declared before the system that polls it, so it is destroyed after it.
    Http http;
    Engine engine;
    HttpSystem system(http);
    engine.addSystem(system);
    int frameOfDelivery = -1;
    int frame = 0;
    auto request = http.getText(server.url("/list.txt"), [&](const HttpResult&) { frameOfDelivery = frame; });
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!request->done() && Clock::now() < deadline) {
        ++frame;
        engine.runFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(request->done());
    // The counter goes up before each frame and the loop ends once the request is done, so equal
    // numbers prove that the callback ran inside the last frame.
    EXPECT_EQ(frameOfDelivery, frame);
    EXPECT_TRUE(request->result().ok);
    // The system was declared after the engine and is destroyed first, so the engine must let go
    // of it before that.
    engine.removeSystem(system);
}
