#include "host/browser_server.h"

#include <httplib.h>

#include "core/base/error.h"
#include "core/base/log.h"
#include "host/rpc.h"

namespace marovi::host {
namespace {

// The page and the server share one machine, so compressing an answer only costs time: the
// server library compresses every answer typed exactly "application/json" (with brotli at its
// slowest setting, 20 s for a large stock list), and leaves this equally true type alone.
constexpr const char* kRpcContentType = "application/json; charset=utf-8";

void forbid(httplib::Response& res, const std::string& reason) {
  res.status = 403;
  res.set_content(Json{{"error", {{"message", reason}}}}.dump(), "application/json");
}

}  // namespace

BrowserServer::BrowserServer(const Api& api, const FileTable& files,
                             std::string contentSecurityPolicy)
    : api_(api),
      files_(files),
      contentSecurityPolicy_(std::move(contentSecurityPolicy)),
      server_(std::make_unique<httplib::Server>()) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  route();
}

BrowserServer::~BrowserServer() = default;

int BrowserServer::bind(const ListenAddress& address, std::string token) {
  const int port = address.port == 0
                       ? server_->bind_to_any_port(address.host)
                       : (server_->bind_to_port(address.host, address.port) ? address.port : -1);
  if (port <= 0) {
    throw Error("Cannot listen on " + address.host + ":" + std::to_string(address.port) +
                " (is the port in use?)");
  }
  access_.emplace(port, std::move(token));
  return port;
}

std::string BrowserServer::openUrl() const { return access_ ? access_->openUrl() : ""; }

void BrowserServer::run() {
  if (!access_) throw Error("Browser mode started before binding an address");
  if (!server_->listen_after_bind()) throw Error("Browser mode stopped serving unexpectedly");
}

void BrowserServer::stop() { server_->stop(); }

void BrowserServer::route() {
  // The largest call the page makes is a camera frame for the scanner (a few megabytes); a body
  // past this is refused before it is read into memory.
  server_->set_payload_max_length(kMaxBodyBytes);
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!access_->isOwnHost(req.get_header_value("Host"))) {
      forbid(res, "Forbidden: unknown host");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!access_->isOwnOriginOrNone(req.get_header_value("Origin"))) {
      forbid(res, "Forbidden: foreign origin");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server_->Post(kRpcPath, [this](const httplib::Request& req, httplib::Response& res) {
    const std::string header = req.get_header_value(BrowserAccess::kTokenHeader);
    const std::string presented =
        header.empty() ? BrowserAccess::tokenFromCookieHeader(req.get_header_value("Cookie"))
                       : header;
    if (!access_->isToken(presented)) {
      forbid(res, "Forbidden: missing or wrong access token");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(answerRpc(api_, req.body), kRpcContentType);
  });

  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    try {
      auto file = files_.resolve(req.path);
      if (!file) {
        res.status = 404;
        return;
      }
      if (access_->isToken(req.get_param_value(BrowserAccess::kTokenQuery))) {
        res.set_header("Set-Cookie", access_->tokenCookie());
      }
      res.set_header("Content-Security-Policy", contentSecurityPolicy_);
      res.set_content(std::move(file->body), file->contentType());
    } catch (const std::exception& e) {
      logger().error("Serving {} failed: {}", req.path, e.what());
      res.status = 500;
    }
  });
}

}  // namespace marovi::host
