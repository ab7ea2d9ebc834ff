/*
 * Runs HTTP GETs on one worker thread and hands the results back through poll(). A request goes
 * from start() into incoming_, is moved by run() into a list of running curl transfers, is turned
 * into a result by finish(), and waits in finished_ until poll() runs its callback. The mutex
 * guards just the two queues: a request's own fields need no lock, because one thread at a time
 * works on them and the queues pass it on.
 */
#include "platform/net/Http.h"

#include <cctype>
#include <curl/curl.h>
#include <exception>
#include <list>

#include "platform/core/Log.h"

namespace platform {

// The worker's record of one running transfer. Curl keeps pointers to it and to errorText, so it
// must not move while its easy handle lives.
struct Http::Transfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    size_t limit = 0;
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t Http::appendBody(char* data, size_t size, size_t count, void* transfer) {
    auto* t = static_cast<Transfer*>(transfer);
    size_t n = size * count;
    // Checked before appending, so the body never grows past the limit even when the server
    // declared no length.
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

namespace {

// The prefix must be given in lower case, as only the characters of s are lowered.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// curl_global_init has to come before other curl use, and call_once keeps several Http objects
// from running it twice.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Http::Http() : Http(Options{}) {}

Http::Http(Options options) : options_(options) {
    initCurlOnce();
    multi_ = curl_multi_init();
    // Started last, since run() uses multi_ and the options as soon as it begins.
    worker_ = std::thread([this] { run(); });
}

Http::~Http() {
    // The flag is set before the wakeup so that the woken worker sees it. The join comes before
    // the cleanup because run() still removes its handles from multi_ on the way out.
    stop_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

Http& Http::shared() {
    static Http http;
    return http;
}

bool Http::isFetchableUrl(const std::string& url) {
    return (startsWithNoCase(url, "http://") && url.size() > 7) ||
           (startsWithNoCase(url, "https://") && url.size() > 8);
}

std::shared_ptr<const HttpRequest> Http::getText(const std::string& url, Callback onDone) {
    return start(url, false, {}, std::move(onDone));
}

std::shared_ptr<const HttpRequest> Http::getText(const std::string& url, TextOptions options,
                                                 Callback onDone) {
    return start(url, false, std::move(options), std::move(onDone));
}

std::shared_ptr<const HttpRequest> Http::getPicture(const std::string& url, Callback onDone) {
    return start(url, true, {}, std::move(onDone));
}

std::shared_ptr<const HttpRequest> Http::start(const std::string& url, bool picture, TextOptions options,
                                               Callback onDone) {
    auto request = std::make_shared<HttpRequest>();
    request->picture_ = picture;
    // A request can lower the limit but not raise it: with the default of 16 MiB, asking for 1 MiB
    // gives 1 MiB, while 0 or 32 MiB gives 16 MiB.
    request->maxBodyBytes_ = options.maxBodyBytes > 0 && options.maxBodyBytes < options_.maxBodyBytes
                                 ? options.maxBodyBytes
                                 : options_.maxBodyBytes;
    request->parse_ = std::move(options.parse);
    request->result_.url = url;
    request->onDone_ = std::move(onDone);
    ++pending_;
    std::lock_guard lock(mutex_);
    if (!isFetchableUrl(url)) {
        // Refused here and delivered by poll() like any other failure, never inside this call.
        request->result_.error = "only http:// and https:// addresses are fetched";
        finished_.push_back(request);
    } else {
        incoming_.push_back(request);
        // Cuts short the wait in curl_multi_poll, so a new request does not sit there for up to a
        // second.
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
    return request;
}

void Http::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    // A list, because its nodes stay in place when others are added or removed, and curl holds
    // their addresses.
    std::list<Transfer> active;
    while (!stop_) {
        std::deque<std::shared_ptr<HttpRequest>> fresh;
        {
            std::lock_guard lock(mutex_);
            // Takes the whole queue at once, so the lock is not held while the handles are set up.
            fresh.swap(incoming_);
        }
        for (auto& request : fresh) {
            auto& t = active.emplace_back();
            t.request = std::move(request);
            t.limit = t.request->maxBodyBytes_;
            t.easy = curl_easy_init();
            CURL* e = t.easy;
            curl_easy_setopt(e, CURLOPT_URL, t.request->result_.url.c_str());
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeoutSeconds * 1000));
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(options_.connectTimeoutSeconds * 1000));
            // Refuses a declared length at once; appendBody stops an undeclared one at the limit.
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
            curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
            curl_easy_setopt(e, CURLOPT_USERAGENT, "loghaul");
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
            // Lets the completion loop below get from an easy handle back to its Transfer.
            curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
            curl_multi_add_handle(multi, e);
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // Comes first: finish() still queries the easy handle, and msg is no longer valid once
            // the handle is removed.
            finish(*t, msg->data.result);
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            {
                std::lock_guard lock(mutex_);
                // From here on the request belongs to the main thread, so its result must be
                // complete by now.
                finished_.push_back(std::move(t->request));
            }
            active.remove_if([t](const Transfer& x) { return &x == t; });
        }
        // Sleeps until a socket is ready, a wakeup arrives or a second has passed.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Requests still running at shutdown are dropped without reaching finished_, so no callback
    // runs for them.
    for (auto& t : active) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
    }
}

// Turns the outcome of a transfer into the request's result, on the worker, so decoding and
// parsing do not hold up the frame loop. The checks run from size to transport to status, and the
// body is looked at only after all three pass.
void Http::finish(Transfer& t, int curlCode) {
    HttpResult& r = t.request->result_;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    auto code = static_cast<CURLcode>(curlCode);
    // Stopping in appendBody shows up in curl as a plain write error, so the flag is tested first
    // to give the real reason.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(t.limit) + " bytes";
    } else if (code != CURLE_OK) {
        r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    } else if (r.status < 200 || r.status > 299) {
        r.error = "the server answered with status " + std::to_string(r.status);
    } else if (t.request->picture_) {
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(t.body.data()), t.body.size());
        if (auto image = decodeImage(bytes, &r.error, options_.maxPicturePixels)) {
            r.image = std::move(*image);
            r.ok = true;
        }
    } else if (t.request->parse_) {
        // An exception leaving the worker thread would end the program, so whatever the parse step
        // throws becomes an error text.
        try {
            r.parsed = t.request->parse_(t.body);
            r.ok = true;
        } catch (const std::exception& e) {
            r.error = std::string("the answer could not be read: ") + e.what();
        } catch (...) {
            r.error = "the answer could not be read";
        }
    } else {
        r.text = std::move(t.body);
        r.ok = true;
    }
}

int Http::poll() {
    int delivered = 0;
    size_t ready = 0;
    {
        std::lock_guard lock(mutex_);
        // The count is fixed up front: a request that finishes while callbacks run waits for the
        // next poll, so this loop cannot be kept going by callbacks that start more.
        ready = finished_.size();
    }
    // One at a time, so a throwing callback leaves the rest for the next poll.
    for (; ready > 0; --ready) {
        std::shared_ptr<HttpRequest> request;
        {
            std::lock_guard lock(mutex_);
            request = std::move(finished_.front());
            // Removed before its callback runs, so a callback that throws is not called again. The
            // lock is released by then too, which lets the callback call start() without deadlock.
            finished_.pop_front();
        }
        --pending_;
        ++delivered;
        request->done_ = true;
        const HttpResult& r = request->result_;
        if (!r.ok) Log::warning("HTTP GET " + r.url + " failed: " + r.error);
        // Moved out of the request so that whatever the callback captured is freed after the call,
        // even if the caller keeps the request.
        auto callback = std::move(request->onDone_);
        if (callback) callback(r);
    }
    return delivered;
}

}  // namespace platform
