#pragma once

// HTTP GET of text and pictures. Transfers run on one worker thread (libcurl, many at once);
// nothing reaches the caller from that thread: the frame loop calls poll(), which marks finished
// requests done and runs their callbacks on the main thread, in the order they finished.
// Only http:// and https:// addresses are fetched, redirects included. A text request may bring
// its own, smaller body limit and a parse step that runs on the worker, so a large answer costs the
// frame loop nothing and only the parsed value is kept.

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/util/RgbaImage.h"

namespace platform {

struct HttpResult {
    std::string url;
    bool ok = false;    // a 2xx answer arrived in full (and, for a picture, decoded)
    long status = 0;    // the HTTP status, 0 when no answer came
    std::string error;  // why it is not ok
    std::string text;   // the body; empty unless ok, and always empty with a parse step
    RgbaImage image;    // picture requests only; empty unless ok
    std::any parsed;    // what the request's parse step made of the body; empty unless ok
};

// What a request call returns: done() turns true in the poll() that delivers the result, so
// a timed routine can wait for it frame by frame.
class HttpRequest {
  public:
    bool done() const { return done_; }
    const HttpResult& result() const { return result_; }

  private:
    friend class Http;
    bool done_ = false;
    bool picture_ = false;
    size_t maxBodyBytes_ = 0;
    std::function<std::any(std::string_view)> parse_;
    HttpResult result_;
    std::function<void(const HttpResult&)> onDone_;
};

class Http {
  public:
    struct Options {
        double timeoutSeconds = 20;         // the whole transfer
        double connectTimeoutSeconds = 10;  // reaching the server
        size_t maxBodyBytes = 16 * 1024 * 1024;
        std::int64_t maxPicturePixels = 4096 * 4096;
    };
    using Callback = std::function<void(const HttpResult&)>;
    // Runs on the worker thread: it must touch nothing the main thread uses. An exception it
    // throws makes the result an error.
    using Parse = std::function<std::any(std::string_view body)>;
    struct TextOptions {
        size_t maxBodyBytes = 0;  // 0, or above the Http's own limit: that limit
        Parse parse;              // when set, the body goes to it and is not kept
    };

    Http();
    explicit Http(Options options);
    // Stops the worker at once; unfinished requests are dropped and their callbacks never run.
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // The application's instance, for the frame loop to poll.
    static Http& shared();

    std::shared_ptr<const HttpRequest> getText(const std::string& url, Callback onDone = {});
    std::shared_ptr<const HttpRequest> getText(const std::string& url, TextOptions options,
                                               Callback onDone = {});
    std::shared_ptr<const HttpRequest> getPicture(const std::string& url, Callback onDone = {});

    // Main thread: delivers every request that had finished when it was called; returns how many.
    // A callback may start new requests; a later poll delivers them. Failures are logged as warnings.
    int poll();
    // Requests started and not yet delivered by poll().
    int pending() const { return pending_; }

    static bool isFetchableUrl(const std::string& url);

  private:
    struct Transfer;
    static size_t appendBody(char* data, size_t size, size_t count, void* transfer);
    std::shared_ptr<const HttpRequest> start(const std::string& url, bool picture, TextOptions options,
                                             Callback onDone);
    void run();
    void finish(Transfer& t, int curlCode);

    Options options_;
    int pending_ = 0;

    std::mutex mutex_;
    std::deque<std::shared_ptr<HttpRequest>> incoming_;
    std::deque<std::shared_ptr<HttpRequest>> finished_;
    std::atomic<bool> stop_{false};
    void* multi_ = nullptr;  // CURLM*, owned by the worker
    std::thread worker_;
};

}  // namespace platform
