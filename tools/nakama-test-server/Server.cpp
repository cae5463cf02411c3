// All of the test server's Beast code, in one translation unit.
#include "tools/nakama-test-server/Server.h"

#include <unistd.h>

#include <deque>
#include <iostream>
#include <optional>
#include <set>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

namespace testserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// tcp_stream: every read and write of a connection has a deadline.
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// A request body over 1 MiB (1,048,576 bytes) fails the read with body_limit, which readRequest
// answers with 413.
constexpr size_t kMaxRequestBytes = 1 << 20;
// Beast applies this limit to a whole message, so the fragments of one message are counted
// together. A longer one fails the read, and that ends the socket.
constexpr size_t kMaxSocketFrameBytes = 4096;  // what the real server accepts
// A control line that fills the buffer without a newline fails the read, and readControl then
// stops the server as it does at the end of input.
constexpr size_t kMaxControlLine = 1 << 20;

// Decodes one query key or value: "a%2Fb+c" becomes "a/b c". A '%' without two hex digits after
// it, as in "%4" or "%zz", is copied unchanged. The casts to uint8_t matter because isxdigit is
// undefined for negative char values.
std::string urlDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(uint8_t(s[i + 1])) &&
                   std::isxdigit(uint8_t(s[i + 2]))) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Copies what the backend needs out of the Beast request, so the view stays valid after the
// request is moved. The path keeps its percent escapes; query keys and values are decoded, and
// decoding happens after splitting so that an escaped '&' or '=' stays inside its value.
HttpRequestView viewOf(const http::request<http::string_body>& req) {
    HttpRequestView v;
    v.method = std::string(req.method_string());
    std::string target(req.target());
    size_t question = target.find('?');
    v.path = target.substr(0, question);
    if (question != std::string::npos) {
        std::string query = target.substr(question + 1);
        size_t start = 0;
        // For "a=1&b=2&" (8 characters) this takes "a=1" and "b=2", then an empty pair at start 8,
        // which is skipped; start becomes 9 and the loop ends. With "<=" the start may equal the
        // size, where substr still gives an empty string.
        while (start <= query.size()) {
            size_t end = query.find('&', start);
            if (end == std::string::npos) end = query.size();
            std::string pair = query.substr(start, end - start);
            if (!pair.empty()) {  // the JavaScript client leaves a trailing '&'
                size_t eq = pair.find('=');
                // A key without '=' gets an empty value, since substr(0, npos) takes the whole
                // pair. When a key repeats, the last value wins.
                v.query[urlDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : urlDecode(pair.substr(eq + 1));
            }
            start = end + 1;
        }
    }
    v.authorization = std::string(req[http::field::authorization]);
    v.body = req.body();
    return v;
}

// State shared by the accept loop, the control loop and the connections, which hold it by
// reference and so must not outlive it. Member order matters: handlers still pending are destroyed
// with the I/O context, and the acceptor, timer and descriptor, being built on it, are declared
// after it and go first.
struct Core {
    std::optional<ssl::context> tls;  // before the I/O context, so that it outlives the streams in it
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};  // accepting again after running out of descriptors
    std::chrono::milliseconds requestTimeout{30000};
    asio::posix::stream_descriptor control{io};
    asio::streambuf controlBuffer{kMaxControlLine};
    size_t outgoingQueueLimit = 64;
    std::unique_ptr<Backend> backend;
    // An object with no operation pending has no handler holding it, so this reference is what
    // keeps its socket from closing. Nothing is taken out again before the server is destroyed.
    std::set<std::shared_ptr<void>> parked;  // hung HTTP requests and frozen sockets, held open
};

// An admitted WebSocket, seen by the backend as a SocketPeer. Each pending operation holds a
// shared_ptr to the object, so it lives as long as a read, write or close is outstanding. Outgoing
// texts wait in outbox_ and leave one at a time, because a Beast stream allows a single write in
// flight.
template <class Stream>
class WsConnection : public SocketPeer, public std::enable_shared_from_this<WsConnection<Stream>> {
public:
    WsConnection(Core& core, Stream stream, SessionInfo info) : core_(core), ws_(std::move(stream)) {
        session = std::move(info);
    }

    void accept(http::request<http::string_body> upgrade) {
        // From here the socket's own timeouts (pings, idle) take over from the request's.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(kMaxSocketFrameBytes);
        auto self = this->shared_from_this();
        ws_.async_accept(upgrade, [self](error_code ec) {
            // state_ is still Accepting here, so a failed handshake is dropped without the backend
            // hearing of the socket.
            if (ec) return;
            self->state_ = State::Open;
            // The state is Open before this call so that the backend can already send from inside
            // it. It gets a raw pointer, which the read loop keeps valid until ended() reports the
            // socket closed.
            self->core_.backend->socketOpened(self.get());
            self->read();
        });
    }

    void sendText(std::string text) override {
        if (state_ != State::Open || frozen_) return;
        // The text being written still counts, as it stays in the queue until its write completes.
        // With a limit of 64, one in flight and 63 waiting make the next one close the socket
        // instead of being queued.
        if (outbox_.size() >= core_.outgoingQueueLimit) return closeWith(1000, "session outgoing queue full");
        outbox_.push_back(std::move(text));
        flush();
    }

    void closeWith(uint16_t code, std::string reason) override {
        if (state_ != State::Open || frozen_) return;
        // Leaving Open first makes further sends and closes return early, so the first close
        // reason stands.
        state_ = State::Closing;
        closeReason_.code = code;
        closeReason_.reason = reason.substr(0, closeReason_.reason.max_size());  // a close frame holds 123 bytes
        // Drops the texts that have not started. One in flight must stay at the front, because the
        // pending write reads from that string; flush() sends the close frame once it has gone.
        if (outbox_.size() > (writing_ ? 1 : 0)) outbox_.resize(writing_ ? 1 : 0);
        flush();
    }

    void freeze() override {
        if (frozen_) return;
        // Set before the cancel so that the aborted read sees it and returns without calling
        // ended(). The backend is therefore not told of a close, and the peer sees a connection
        // that stays open but silent.
        frozen_ = true;
        core_.parked.insert(this->shared_from_this());
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().cancel(ignored);
    }

private:
    enum class State { Accepting, Open, Closing, Closed };

    void read() {
        auto self = this->shared_from_this();
        ws_.async_read(buffer_, [self](error_code ec, size_t) {
            if (self->frozen_) return;
            if (ec) return self->ended();
            std::string payload = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            // Messages arriving while the socket is closing are discarded, but reading goes on so
            // that the peer's close frame is still received.
            if (self->state_ == State::Open) self->core_.backend->socketMessage(self.get(), payload, self->ws_.got_text());
            self->read();
        });
    }

    // Starts the next write if none is running; each completed write calls it again until the
    // queue is empty. A requested close waits for that moment, so it never overlaps a write.
    void flush() {
        if (writing_ || frozen_) return;
        if (outbox_.empty()) {
            if (state_ == State::Closing) closeNow();
            return;
        }
        writing_ = true;
        ws_.text(true);
        auto self = this->shared_from_this();
        // The buffer only points at the front string, so that string is removed in the handler and
        // not before. Appending to a deque leaves references to its elements valid, which lets
        // sendText queue more meanwhile.
        ws_.async_write(asio::buffer(outbox_.front()), [self](error_code ec, size_t) {
            self->writing_ = false;
            if (ec) return;  // the read on the same socket ends the session
            self->outbox_.pop_front();
            self->flush();
        });
    }

    void closeNow() {
        auto self = this->shared_from_this();
        ws_.async_close(closeReason_, [self](error_code) {
            error_code ignored;
            beast::get_lowest_layer(self->ws_).socket().close(ignored);
            self->ended();
        });
    }

    // Both the failing read and the finished close come here, in either order; the Closed state
    // makes the backend hear of it once. A socket still Accepting was never announced, so its end
    // is not reported either.
    void ended() {
        if (state_ == State::Closed || state_ == State::Accepting) return;
        state_ = State::Closed;
        core_.backend->socketClosed(this);
    }

    Core& core_;
    websocket::stream<Stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    websocket::close_reason closeReason_;
    State state_ = State::Accepting;
    bool writing_ = false;
    bool frozen_ = false;
};

// Serves one client connection, one request at a time: readRequest, handle, respond, then
// readRequest again if the connection is kept alive. An accepted upgrade moves the stream into a
// WsConnection, and this object dies once its handler returns.
template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    HttpConnection(Core& core, Stream stream) : core_(core), stream_(std::move(stream)) {}

    void readRequest() {
        // A parser reads a single message, so each request gets a new one. buffer_ is kept, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(kMaxRequestBytes);
        // A whole request within the time, however slowly its bytes come: an idle or trickling
        // client cannot hold a connection for ever.
        beast::get_lowest_layer(stream_).expires_after(core_.requestTimeout);
        auto self = this->shared_from_this();
        http::async_read(stream_, buffer_, *parser_, [self](error_code ec, size_t) {
            if (!ec) return self->handle(self->parser_->release());
            // What cannot be parsed gets a status line before the connection closes.
            if (ec == http::error::body_limit) return self->respond(413, R"({"code":3,"message":"Request too large"})", "", false);
            if (ec == http::error::header_limit)
                return self->respond(431, R"({"code":3,"message":"Request header fields too large"})", "", false);
            // Compares error categories to tell bad HTTP from socket errors and timeouts. A peer
            // closing between requests (end_of_stream) or in the middle of one (partial_message)
            // is in the same category, but there is nobody left to answer.
            const bool malformed = ec.category() == http::make_error_code(http::error::bad_method).category() &&
                                   ec != http::error::end_of_stream && ec != http::error::partial_message;
            if (malformed) return self->respond(400, R"({"code":3,"message":"Malformed request"})", "", false);
            self->closeSocket();   // gone, or timed out
        });
    }

private:
    void handle(http::request<http::string_body> req) {
        request_ = std::move(req);
        // Taken only after a request has parsed, so one that cannot be parsed does not use up the
        // misbehaviour meant for the next.
        HttpMisbehaviour trick = core_.backend->takeHttpMisbehaviour();
        using K = HttpMisbehaviour::Kind;
        switch (trick.kind) {
            // No operation is pending after this, so the stream's deadline does not fire and the
            // client waits for an answer that does not come.
            case K::Hang: core_.parked.insert(this->shared_from_this()); return;
            case K::Drop: return closeSocket();
            case K::Garbage: return respond(200, "this is not json {", "", false);
            // 2 << 20 is 2,097,152 characters of padding inside valid JSON.
            case K::Huge: return respond(200, "{\"pad\":\"" + std::string(2 << 20, 'x') + "\"}", "", false);
            // Promises 1000 body bytes, sends 5 and closes, so the client sees the answer cut
            // short.
            case K::Partial: return writeRaw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"tok");
            case K::Status: return respond(trick.status, trick.body, "", false);
            case K::None: break;
        }
        HttpRequestView view = viewOf(request_);
        if (websocket::is_upgrade(request_) && view.path == "/ws") {
            // Admission is decided before the upgrade, while a refusal can still be sent as an
            // ordinary HTTP answer.
            auto admitted = core_.backend->admitSocket(view);
            if (auto* refused = std::get_if<HttpAnswer>(&admitted))
                return respond(refused->status, refused->body, refused->wwwAuthenticate, false);
            auto ws = std::make_shared<WsConnection<Stream>>(core_, std::move(stream_), std::get<SessionInfo>(admitted));
            ws->accept(std::move(request_));
            return;
        }
        HttpAnswer answer = core_.backend->handleHttp(view);
        respond(answer.status, answer.body, answer.wwwAuthenticate, request_.keep_alive());
    }

    // Writes one JSON answer with a fresh deadline. The response is shared with the handler
    // because async_write uses it until it completes. Without keepAlive the connection closes
    // after the write; parse errors need that, since the next request's start in the buffer is
    // unknown.
    void respond(int status, std::string body, const std::string& wwwAuthenticate, bool keepAlive) {
        auto res = std::make_shared<http::response<http::string_body>>(http::status(status), 11);
        res->set(http::field::server, "tavomi-nakama-test-server");
        res->set(http::field::content_type, "application/json");
        if (!wwwAuthenticate.empty()) res->set(http::field::www_authenticate, wwwAuthenticate);
        res->keep_alive(keepAlive);
        res->body() = std::move(body);
        res->prepare_payload();
        beast::get_lowest_layer(stream_).expires_after(core_.requestTimeout);
        auto self = this->shared_from_this();
        http::async_write(stream_, *res, [self, res, keepAlive](error_code ec, size_t) {
            if (ec || !keepAlive) return self->closeSocket();
            self->readRequest();
        });
    }

    void writeRaw(std::string text) {
        auto data = std::make_shared<std::string>(std::move(text));
        beast::get_lowest_layer(stream_).expires_after(core_.requestTimeout);
        auto self = this->shared_from_this();
        asio::async_write(stream_, asio::buffer(*data), [self, data](error_code, size_t) { self->closeSocket(); });
    }

    void closeSocket() {
        error_code ignored;
        beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream_).socket().close(ignored);
    }

    Core& core_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
};

// Keeps one accept pending and starts the next from its handler. The TLS handshake runs on its
// own, under the request deadline, so a slow client does not hold up the others.
void acceptNext(Core& core) {
    core.acceptor.async_accept([&core](error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;  // the server is closing
        if (ec) {
            // Out of descriptors (or a connection that died in the queue): the listener is
            // still good, so accept again once connections have had time to close.
            core.acceptRetry.expires_after(std::chrono::milliseconds(100));
            core.acceptRetry.async_wait([&core](error_code waited) {
                if (!waited) acceptNext(core);
            });
            return;
        }
        if (!core.tls) {
            std::make_shared<HttpConnection<PlainStream>>(core, PlainStream(std::move(socket)))->readRequest();
        } else {
            auto stream = std::make_shared<TlsStream>(PlainStream(std::move(socket)), *core.tls);
            beast::get_lowest_layer(*stream).expires_after(core.requestTimeout);
            stream->async_handshake(ssl::stream_base::server, [&core, stream](error_code ec) {
                if (ec) return;
                std::make_shared<HttpConnection<TlsStream>>(core, std::move(*stream))->readRequest();
            });
        }
        acceptNext(core);
    });
}

// Handles one command per newline and writes its reply before reading the next, so replies come in
// command order. Bytes past the newline stay in controlBuffer for the next call. endl flushes,
// without which a test reading through a pipe could wait for ever.
void readControl(Core& core) {
    asio::async_read_until(core.control, core.controlBuffer, '\n', [&core](error_code ec, size_t) {
        if (ec) return core.io.stop();  // the test has gone: so do we
        std::istream in(&core.controlBuffer);
        std::string line;
        std::getline(in, line);
        std::cout << core.backend->control(line) << std::endl;
        readControl(core);
    });
}

}  // namespace

struct Server::Impl {
    ServerOptions options;
    Core core;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->core.outgoingQueueLimit = impl_->options.outgoingQueueLimit;
    impl_->core.requestTimeout = impl_->options.requestTimeout;
    impl_->core.backend = std::make_unique<Backend>(impl_->options.backend);
}

Server::~Server() = default;

// Loads the TLS files before opening the port, so a bad certificate fails without binding
// anything. Each later step runs only if ec is still clear, which leaves the first failure as the
// reported reason.
bool Server::listen(std::string& error) {
    Core& core = impl_->core;
    const ServerOptions& o = impl_->options;
    error_code ec;
    if (!o.tlsCertificate.empty()) {
        core.tls.emplace(ssl::context::tls_server);
        core.tls->use_certificate_chain_file(o.tlsCertificate, ec);
        if (!ec) core.tls->use_private_key_file(o.tlsKey, ssl::context::pem, ec);
        if (ec) {
            error = "cannot load the TLS certificate or key: " + ec.message();
            return false;
        }
    }
    tcp::endpoint at(asio::ip::make_address("127.0.0.1"), o.port);
    core.acceptor.open(at.protocol(), ec);
    if (!ec) core.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) core.acceptor.bind(at, ec);
    if (!ec) core.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // The descriptor object closes what it owns, so it gets a duplicate and the process keeps its
    // standard input.
    if (!ec) core.control.assign(::dup(STDIN_FILENO), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

// Asks the socket, so a configured port of 0 gives the number the system chose. Call it after
// listen() has succeeded; local_endpoint() throws on a closed acceptor.
uint16_t Server::port() const { return impl_->core.acceptor.local_endpoint().port(); }

void Server::run() {
    // Both loops must have an operation pending before io.run(), which returns as soon as there is
    // no work.
    acceptNext(impl_->core);
    readControl(impl_->core);
    impl_->core.io.run();
}

}  // namespace testserver
