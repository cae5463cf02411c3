// Both transports live in this one file: Beast's templates are slow to compile, and they share
// the way a connection is opened (resolve, connect, TLS) and the one deadline that bounds it.
#include "online/nakama/Transport.h"

#include <deque>
#include <optional>
#include <type_traits>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace Nakama {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

using PlainStream = tcp::socket;
using TlsStream = beast::ssl_stream<tcp::socket>;  // movable, unlike the Asio stream it wraps

// 16 << 10 is 16384 bytes. A longer header ends the read with header_limit, which transportError()
// reports as ResourceExhausted.
constexpr size_t kMaxReplyHeaderBytes = 16 << 10;
// How long a released realtime client waits for the server to take its close frame.
constexpr auto kCloseGrace = std::chrono::milliseconds(250);

struct Network {
    explicit Network(Endpoint e) : endpoint(std::move(e)) {
        // A plain endpoint leaves tls empty. makeStream() dereferences it for TlsStream alone, so
        // the stream type must be picked by this same ssl flag, as both transports do.
        if (!endpoint.ssl) return;
        tls.emplace(ssl::context::tls_client);
        error_code ignored;  // without the system store every peer simply fails verification
        tls->set_default_verify_paths(ignored);
        tls->set_verify_mode(ssl::verify_peer);
    }
    std::string where() const { return endpoint.host + ":" + std::to_string(endpoint.port); }

    Endpoint endpoint;
    std::optional<ssl::context> tls;
    asio::io_context io;  // last, so that the streams still pending in it go before the TLS context
};

template <class Stream>
Stream makeStream(Network& net) {
    if constexpr (std::is_same_v<Stream, TlsStream>)
        return Stream(net.io, *net.tls);
    else
        return Stream(net.io);
}

enum class Stage { Resolve, Connect, Tls, Exchange };

// Turns a failed step into the error the caller sees. The timeout is tested first because the
// deadline works by closing the socket: the step then ends with a mere cancellation error, which
// would hide the real cause.
NError transportError(const Network& net, error_code ec, Stage stage, bool timedOut) {
    if (timedOut)
        return {"no answer from " + net.where() + " within " + std::to_string(net.endpoint.timeout.count()) + " ms",
                ErrorCode::DeadlineExceeded};
    if (ec == http::error::body_limit || ec == http::error::header_limit)
        return {"the reply from " + net.where() + " is too large", ErrorCode::ResourceExhausted};
    switch (stage) {
        case Stage::Resolve: return {"cannot resolve " + net.endpoint.host + ": " + ec.message(), ErrorCode::Unavailable};
        case Stage::Connect: return {"cannot connect to " + net.where() + ": " + ec.message(), ErrorCode::Unavailable};
        case Stage::Tls: return {"TLS with " + net.where() + " failed: " + ec.message(), ErrorCode::Unavailable};
        case Stage::Exchange: break;
    }
    // Beast's HTTP errors share one category, and bad_target serves only to get hold of it. An
    // unparsable reply is therefore malformed, while end_of_stream and partial_message, from the
    // same category, mean the peer hung up and fall through to the "lost" message.
    if (ec.category() == make_error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
        ec != http::error::partial_message)
        return {"malformed reply from " + net.where(), ErrorCode::Internal};
    return {"connection to " + net.where() + " lost: " + ec.message(), ErrorCode::Unavailable};
}

// Opening a connection, shared by both kinds of call. A Call has net, resolver, deadline,
// timedOut, stream() (the TCP or TLS stream), connected() and fail(ec, stage).
template <class Call>
void armDeadline(const std::shared_ptr<Call>& call) {
    // One timer spans all the opening steps together rather than restarting for each. An HTTP call
    // keeps it running until finish(), a WebSocket until opened().
    call->deadline.expires_after(call->net.endpoint.timeout);
    // The handler holds the call, so the call lives on until the timer fires or is cancelled. That
    // is why the ending paths cancel the deadline.
    call->deadline.async_wait([call](error_code ec) {
        if (ec) return;  // cancelled: the call finished in time
        // The timer reports nothing itself. It sets the flag, then makes the pending step end with
        // an error, and that step's handler calls fail(), which reads timedOut. The flag must be
        // set by the time fail() runs.
        call->timedOut = true;
        call->resolver.cancel();
        error_code ignored;
        beast::get_lowest_layer(call->stream()).close(ignored);
    });
}

template <class Call>
void afterTcp(const std::shared_ptr<Call>& call, error_code ec) {
    if (ec) return call->fail(ec, Stage::Connect);
    if constexpr (std::is_same_v<std::decay_t<decltype(call->stream())>, TlsStream>) {
        const std::string& host = call->net.endpoint.host;
        error_code notAddress;
        asio::ip::make_address(host, notAddress);
        // Server name indication carries host names, not IP addresses, so it is sent only when the
        // host does not parse as an address. The certificate is matched against the host in both
        // cases, and both settings must be in place before the handshake starts.
        if (notAddress) SSL_set_tlsext_host_name(call->stream().native_handle(), host.c_str());
        call->stream().set_verify_callback(ssl::host_name_verification(host));
        call->stream().async_handshake(ssl::stream_base::client, [call](error_code ec) {
            if (ec) return call->fail(ec, Stage::Tls);
            call->connected();
        });
    } else {
        call->connected();
    }
}

template <class Call>
void startConnect(const std::shared_ptr<Call>& call) {
    armDeadline(call);
    const Endpoint& e = call->net.endpoint;
    error_code notAddress;
    asio::ip::address address = asio::ip::make_address(e.host, notAddress);
    if (!notAddress) {
        beast::get_lowest_layer(call->stream())
            .async_connect(tcp::endpoint(address, uint16_t(e.port)), [call](error_code ec) { afterTcp(call, ec); });
        return;
    }
    call->resolver.async_resolve(e.host, std::to_string(e.port),
                                 [call](error_code ec, tcp::resolver::results_type results) {
                                     if (ec) return call->fail(ec, Stage::Resolve);
                                     // A name may resolve to several addresses. async_connect
                                     // tries them in turn and reports an error only when none of
                                     // them accepts.
                                     asio::async_connect(beast::get_lowest_layer(call->stream()), results,
                                                         [call](error_code ec, const tcp::endpoint&) {
                                                             afterTcp(call, ec);
                                                         });
                                 });
}

// ---- HTTP ----

template <class Stream>
class HttpCall : public std::enable_shared_from_this<HttpCall<Stream>> {
public:
    HttpCall(Network& n, http::request<http::string_body> request, std::function<void(HttpReply)> done)
        : net(n), resolver(n.io), deadline(n.io), stream_(makeStream<Stream>(n)), request_(std::move(request)),
          done_(std::move(done)) {
        parser_.header_limit(kMaxReplyHeaderBytes);
        parser_.body_limit(kMaxHttpReplyBytes);
    }

    Stream& stream() { return stream_; }

    void connected() {
        // Nothing but the pending handlers owns the call, since HttpTransport::send() keeps no
        // pointer to it. Each step must therefore capture self, or the call would be destroyed
        // while its operation is still running.
        auto self = this->shared_from_this();
        http::async_write(stream_, request_, [self](error_code ec, size_t) {
            if (ec) return self->fail(ec, Stage::Exchange);
            self->readHeader();
        });
    }

    void fail(error_code ec, Stage stage) {
        HttpReply reply;
        reply.failure = transportError(net, ec, stage, timedOut);
        finish(std::move(reply));
    }

    Network& net;
    tcp::resolver resolver;
    asio::steady_timer deadline;
    bool timedOut = false;

private:
    // The header comes first and alone: Beast 1.74 forgets an announced body over the limit when
    // it parses header and body in one go, so the announced length is checked here.
    void readHeader() {
        auto self = this->shared_from_this();
        http::async_read_header(stream_, buffer_, parser_, [self](error_code ec, size_t) {
            if (ec) return self->fail(ec, Stage::Exchange);
            // An announced length of exactly 1048576 bytes passes and 1048577 fails before the
            // body is read. A chunked reply announces no length and counts as 0 here, leaving the
            // parser's own body_limit to bound it.
            if (self->parser_.content_length().value_or(0) > kMaxHttpReplyBytes)
                return self->fail(http::error::body_limit, Stage::Exchange);
            // The header read may already have pulled the start of the body into buffer_, so the
            // same buffer and parser have to carry on.
            http::async_read(self->stream_, self->buffer_, self->parser_, [self](error_code ec, size_t) {
                if (ec) return self->fail(ec, Stage::Exchange);
                HttpReply reply;
                reply.delivered = true;
                reply.status = self->parser_.get().result_int();
                reply.body = std::move(self->parser_.get().body());
                self->finish(std::move(reply));
            });
        });
    }

    void finish(HttpReply reply) {
        // Lets done_ run at most once, whichever path ends the call first. Cancelling the deadline
        // releases the reference its handler holds, and done_ comes last, when the connection is
        // already closed.
        if (finished_) return;
        finished_ = true;
        deadline.cancel();
        error_code ignored;
        beast::get_lowest_layer(stream_).close(ignored);
        done_(std::move(reply));
    }

    Stream stream_;
    http::request<http::string_body> request_;
    beast::flat_buffer buffer_;
    http::response_parser<http::string_body> parser_;
    std::function<void(HttpReply)> done_;
    bool finished_ = false;
};

// ---- WebSocket ----

class WsLink {
public:
    virtual ~WsLink() = default;
    virtual void start(const std::string& target) = 0;
    virtual void send(std::string text) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isDone() const = 0;
};

template <class Next>
class WsCall : public WsLink, public std::enable_shared_from_this<WsCall<Next>> {
public:
    WsCall(Network& n, const WsTransport::Handlers& handlers)
        : net(n), resolver(n.io), deadline(n.io), handlers_(handlers), ws_(makeStream<Next>(n)) {}

    Next& stream() { return ws_.next_layer(); }

    void start(const std::string& target) override {
        target_ = target;
        startConnect(this->shared_from_this());
    }

    void connected() {
        auto self = this->shared_from_this();
        // Our own deadline bounds the opening; the socket's timeouts take over once it is open.
        ws_.set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                        websocket::stream_base::none(), false});
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(http::field::user_agent, "tavomi"); }));
        // The cap is 262144 bytes. A bigger message makes the pending read fail with
        // message_too_big, which readFailed() reports as code 1009.
        ws_.read_message_max(kMaxSocketMessageBytes);
        // The server's answer goes into the member reply_ because fail() takes the status and body
        // from it when the upgrade is declined.
        ws_.async_handshake(reply_, net.where(), target_, [self](error_code ec) {
            if (ec) return self->fail(ec, Stage::Exchange);
            self->opened();
        });
    }

    void fail(error_code ec, Stage stage) {
        // After close() has given up an opening, the cancelled step still completes with an error
        // and lands here. The Done state keeps it from reaching the failed handler.
        if (state_ == State::Done) return;
        std::string why;
        if (ec == websocket::error::upgrade_declined) {
            // A 401 answer with the body "no" gives "the server declined the socket: HTTP 401 no".
            // At most 200 bytes of the body are quoted.
            why = "the server declined the socket: HTTP " + std::to_string(reply_.result_int());
            const std::string& body = reply_.body();
            if (!body.empty()) why += " " + body.substr(0, 200);
        } else {
            why = transportError(net, ec, stage, timedOut).message;
        }
        // The state changes before the handler runs, so a send() or close() made from inside the
        // handler finds Done and does nothing.
        state_ = State::Done;
        shutDown();
        if (handlers_.failed) handlers_.failed(std::move(why));
    }

    void send(std::string text) override {
        // Text sent while opening only joins the queue, since flush() does nothing before Open,
        // and opened() flushes it later. Once a close has been asked for, new text is dropped.
        if (state_ == State::Done || closeWanted_) return;
        outbox_.push_back(std::move(text));
        flush();
    }

    void close() override {
        if (state_ == State::Opening) {  // give up quietly
            state_ = State::Done;
            shutDown();
            return;
        }
        if (state_ != State::Open) return;
        // The flag alone does not close the socket. flush() calls closeNow() when the queue is
        // empty, at once if nothing is being written, otherwise after the last queued message has
        // gone out.
        closeWanted_ = true;
        flush();
    }

    // Closing counts as open too, so the WsTransport destructor still waits for a closing
    // handshake that is under way.
    bool isOpen() const override { return state_ == State::Open || state_ == State::Closing; }
    bool isDone() const override { return state_ == State::Done; }

    Network& net;
    tcp::resolver resolver;
    asio::steady_timer deadline;
    bool timedOut = false;

private:
    enum class State { Opening, Open, Closing, Done };

    void opened() {
        // The handshake may have succeeded just before close() gave up the opening, with its
        // handler still waiting to run. The link must not come back to life then.
        if (state_ != State::Opening) return;
        deadline.cancel();
        state_ = State::Open;
        websocket::stream_base::timeout t;
        t.handshake_timeout = net.endpoint.timeout;  // bounds our closing handshake
        // With the default timeout of 10000 ms, a silent server is pinged after 10 s and given up
        // after 20 s. The pending read then fails with beast::error::timeout.
        t.idle_timeout = net.endpoint.timeout * 2;   // pinged after half of it
        t.keep_alive_pings = true;
        ws_.set_option(t);
        // The opened handler runs before the first read starts, so no message can overtake it. The
        // state is already Open, so text it sends goes straight to flush(), behind whatever was
        // queued during the opening.
        if (handlers_.opened) handlers_.opened();
        readNext();
        flush();
    }

    void readNext() {
        auto self = this->shared_from_this();
        ws_.async_read(buffer_, [self](error_code ec, size_t) {
            if (ec) return self->readFailed(ec);
            if (self->state_ == State::Done) return;
            std::string payload = beast::buffers_to_string(self->buffer_.data());
            // A read appends to the buffer, so without this the next payload would begin with the
            // previous message. The next read starts only after the handler returns, which keeps
            // one read outstanding at a time, as Beast requires.
            self->buffer_.consume(self->buffer_.size());
            if (self->handlers_.message) self->handlers_.message(std::move(payload), self->ws_.got_text());
            self->readNext();
        });
    }

    void readFailed(error_code ec) {
        if (ec == websocket::error::closed) {
            // A close we asked for is reported as a normal local one, 1000, whatever code the peer
            // sent back. Otherwise the server's code is passed on, with 1005 standing for a close
            // frame that carried none.
            if (closeWanted_) return finishClosed(1000, "", false);
            uint16_t code = ws_.reason().code;
            return finishClosed(code == 0 ? 1005 : code, std::string(ws_.reason().reason.c_str()), true);
        }
        // remote is false because the limit that ended the connection is ours. The other failures
        // below count as remote and use 1006, the code for a connection that ended without a close
        // frame.
        if (ec == websocket::error::message_too_big) return finishClosed(1009, "message too big", false);
        if (ec == beast::error::timeout) return finishClosed(1006, "no traffic from the server", true);
        finishClosed(1006, ec.message(), true);
    }

    void flush() {
        // Beast allows one write at a time. Of three quick send() calls, the first starts writing
        // and the other two wait in outbox_, each started by the handler of the one before.
        if (writing_ || state_ != State::Open) return;
        if (outbox_.empty()) {
            if (closeWanted_) closeNow();
            return;
        }
        writing_ = true;
        ws_.text(true);
        auto self = this->shared_from_this();
        // asio::buffer only refers to the string and does not copy it, so the text is popped in
        // the handler and not before the write.
        ws_.async_write(asio::buffer(outbox_.front()), [self](error_code ec, size_t) {
            self->writing_ = false;
            if (ec) {  // the read that fails on the same socket reports the end
                self->shutDown();
                return;
            }
            self->outbox_.pop_front();
            self->flush();
        });
    }

    void closeNow() {
        // Closing stops flush() from starting another write. The handler reports 1000 even if the
        // closing handshake fails, and if the read has already reported the end, finishClosed()
        // ignores this second call.
        state_ = State::Closing;
        auto self = this->shared_from_this();
        ws_.async_close(websocket::close_code::normal, [self](error_code) { self->finishClosed(1000, "", false); });
    }

    void finishClosed(uint16_t code, std::string reason, bool remote) {
        if (state_ == State::Done) return;
        state_ = State::Done;
        outbox_.clear();
        shutDown();
        if (handlers_.closed) handlers_.closed(code, std::move(reason), remote);
    }

    void shutDown() {
        deadline.cancel();
        resolver.cancel();
        error_code ignored;
        // Closing the TCP socket ends the outstanding operations with errors. Their handlers still
        // run in a later poll, so they must cope with a link that is already Done.
        beast::get_lowest_layer(ws_).close(ignored);
    }

    const WsTransport::Handlers& handlers_;
    websocket::stream<Next> ws_;
    std::string target_;
    websocket::response_type reply_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    State state_ = State::Opening;
    bool writing_ = false;
    bool closeWanted_ = false;
};

void pollOnce(asio::io_context& io) {
    // An io_context that runs out of work stops, and poll() on a stopped context returns at once
    // without running anything. Without the restart, calls begun after an idle spell would never
    // move. poll() itself runs what is ready and does not wait.
    io.restart();
    io.poll();
}

}  // namespace

// ---- HttpTransport ----

struct HttpTransport::Impl {
    explicit Impl(Endpoint e) : net(std::move(e)) {}
    Network net;
};

HttpTransport::HttpTransport(Endpoint endpoint) : impl_(std::make_unique<Impl>(std::move(endpoint))) {}
HttpTransport::~HttpTransport() = default;

void HttpTransport::send(const char* method, std::string target, std::string authorization, std::string body,
                         std::function<void(HttpReply)> done) {
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, impl_->net.where());
    req.set(http::field::user_agent, "tavomi");
    req.set(http::field::accept, "application/json");
    req.set(http::field::content_type, "application/json");
    req.set(http::field::authorization, authorization);
    req.keep_alive(false);
    req.body() = std::move(body);
    // Sets Content-Length from the body, so it has to follow the assignment of the body.
    req.prepare_payload();
    if (impl_->net.endpoint.ssl)
        startConnect(std::make_shared<HttpCall<TlsStream>>(impl_->net, std::move(req), std::move(done)));
    else
        startConnect(std::make_shared<HttpCall<PlainStream>>(impl_->net, std::move(req), std::move(done)));
}

void HttpTransport::poll() { pollOnce(impl_->net.io); }

// ---- WsTransport ----

struct WsTransport::Impl {
    Impl(Endpoint e, Handlers h) : handlers(std::move(h)), net(std::move(e)) {}
    // Declared in this order so that the link goes before the I/O context it was made on, and
    // the handlers it refers to outlast both.
    Handlers handlers;
    Network net;
    std::shared_ptr<WsLink> link;
};

WsTransport::WsTransport(Endpoint endpoint, Handlers handlers)
    : impl_(std::make_unique<Impl>(std::move(endpoint), std::move(handlers))) {}

WsTransport::~WsTransport() {
    // The link refers to this very object, so emptying it silences the link for the rest of the
    // shutdown. It must come before close() and the loop, which still run the link's code.
    impl_->handlers = Handlers{};
    // A link that is still opening has no close frame to send and is simply dropped.
    if (!impl_->link || !impl_->link->isOpen()) return;
    impl_->link->close();
    auto until = std::chrono::steady_clock::now() + kCloseGrace;
    impl_->net.io.restart();
    // Runs one handler at a time until the link is Done, the context has no work left or the 250
    // ms are over. Queued messages and the closing handshake share that time, so messages still
    // unsent at its end are lost.
    while (!impl_->link->isDone() && impl_->net.io.run_one_until(until) > 0) {
    }
}

void WsTransport::open(const std::string& target) {
    if (impl_->net.endpoint.ssl)
        impl_->link = std::make_shared<WsCall<TlsStream>>(impl_->net, impl_->handlers);
    else
        impl_->link = std::make_shared<WsCall<PlainStream>>(impl_->net, impl_->handlers);
    impl_->link->start(target);
}

void WsTransport::send(std::string text) {
    // Before open() there is no link, and the text is dropped rather than queued.
    if (impl_->link) impl_->link->send(std::move(text));
}

void WsTransport::close() {
    if (impl_->link) impl_->link->close();
}

void WsTransport::poll() { pollOnce(impl_->net.io); }

}  // namespace Nakama
