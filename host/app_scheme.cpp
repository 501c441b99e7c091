/*
 * Serves the app's own URI scheme to the embedded web view. onRequest is the single WebKit
 * callback: a POST to the rpc path goes to answerRpc, and every other request goes to serveFile.
 * Any exception thrown on the main thread becomes a 500 JSON error. serveFile answers at once from
 * the FileTable. answerRpc checks the Origin and reads the body on the main thread, runs the Api
 * call on the worker pool, then finishes the request back on the main thread. It holds an extra
 * reference on the request in between. Every response is built by respond.
 */
#include "host/app_scheme.h"

#include <exception>

#include "core/base/log.h"
#include "host/main_thread.h"
#include "host/rpc.h"

namespace marovi::host {
namespace {

// Sends a body with its status, content type and headers; takes the request's last use.
void respond(WebKitURISchemeRequest* request, int status, const std::string& contentType,
             std::string body, const std::string& contentSecurityPolicy = "") {
  // The body goes to the heap so GBytes can point at it without copying. The free function deletes
  // it when the last GBytes reference is dropped, which can be after respond returns, since the
  // stream and response hold their own references.
  auto* bytes = new std::string(std::move(body));
  GBytes* data = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", contentType.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  if (!contentSecurityPolicy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy", contentSecurityPolicy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  // Finishing hands the response to WebKit; the three unrefs below drop only this function's own
  // references.
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

std::string errorBody(const std::string& message) {
  return Json{{"error", {{"message", message}}}}.dump();
}

// Reads in 16 KiB chunks until g_input_stream_read returns 0 at the end or a negative value on
// error. An error ends the loop with the bytes read so far, and no stream gives an empty body.
std::string readBody(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char chunk[16 * 1024];
  gssize read;
  while ((read = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0) {
    body.append(chunk, static_cast<std::size_t>(read));
  }
  g_object_unref(stream);
  return body;
}

}  // namespace

AppScheme::AppScheme(const Api& api, const FileTable& files, std::string contentSecurityPolicy,
                     WorkerPool& workers)
    : api_(api),
      files_(files),
      contentSecurityPolicy_(std::move(contentSecurityPolicy)),
      workers_(workers) {}

void AppScheme::registerOn(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, &AppScheme::onRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void AppScheme::onRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto* scheme = static_cast<AppScheme*>(self);
  try {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const std::string path = webkit_uri_scheme_request_get_path(request);
    // The method can be null, so it is checked first. Only a POST to exactly the rpc path reaches
    // the Api; a GET of the same path is served as a file.
    if (method != nullptr && std::string_view(method) == "POST" && path == kRpcPath) {
      scheme->answerRpc(request);
    } else {
      scheme->serveFile(request);
    }
  } catch (const std::exception& e) {
    logger().error("Serving {} failed: {}", webkit_uri_scheme_request_get_uri(request), e.what());
    respond(request, 500, "application/json", errorBody(e.what()));
  }
}

void AppScheme::serveFile(WebKitURISchemeRequest* request) {
  auto file = files_.resolve(webkit_uri_scheme_request_get_path(request));
  if (!file) {
    respond(request, 404, "text/plain", "Not found");
    return;
  }
  // The resolved file is a local, so its body can be moved into the response. The security policy
  // header is sent only with served files, not with errors or rpc answers.
  respond(request, 200, file->contentType(), std::move(file->body), contentSecurityPolicy_);
}

void AppScheme::answerRpc(WebKitURISchemeRequest* request) {
  // Only this app's page may call; another page shown in the view must not reach the Api.
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (origin != nullptr && std::string_view(origin) != kOrigin) {
    logger().warn("Refused an rpc call from {}", origin);
    respond(request, 403, "application/json", errorBody("Forbidden: foreign origin"));
    return;
  }
  std::string body = readBody(request);
  g_object_ref(request);  // kept alive until the worker's answer is back on the main thread
  // The Api is captured by reference, so it must outlive every posted task. The body is moved in,
  // so the worker owns its copy.
  workers_.post([&api = api_, request, body = std::move(body)] {
    std::string answer = host::answerRpc(api, body);
    // The answer is sent from the main thread because WebKit requests are finished there; the
    // unref balances the reference taken before posting.
    runOnMainThread([request, answer = std::move(answer)]() mutable {
      respond(request, 200, "application/json", std::move(answer));
      g_object_unref(request);
    });
  });
}

}  // namespace marovi::host
