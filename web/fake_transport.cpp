// The scripted transport: recording and scripted answers.
#include "web/fake_transport.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace dsr {
namespace {

std::string Number(std::uint64_t n) { return std::to_string(n); }

// A new handle, recorded as open under `kind`.
InternetHandle NewHandle(FakeTransport& f, const char* kind) {
  // Handles come from a counter that only goes up, so none is reused within one FakeTransport; a
  // handle closed twice or never handed out then shows up in badCloses instead of closing a newer
  // one.
  const InternetHandle h = f.nextHandle++;
  f.openHandles[h] = kind;
  return h;
}

InternetHandle Open(FakeTransport& f, std::string_view agent, int accessType,
                    std::string_view proxy) {
  // The call is recorded before the scripted failure, so a test sees the attempt even when
  // failOpen makes it return 0.
  f.Note("open", {std::string(agent), Number(accessType), std::string(proxy)});
  if (f.failOpen) return 0;
  return NewHandle(f, "root");
}

InternetHandle Connect(FakeTransport& f, InternetHandle root, std::string_view host, int port,
                       std::string_view user, std::string_view password, int service) {
  f.Note("connect", {Number(root), std::string(host), std::to_string(port), std::string(user),
                     std::string(password), std::to_string(service)});
  if (f.failConnect) return 0;
  const InternetHandle h = NewHandle(f, "connection");
  // Host and port are kept under the connection's handle so that OpenRequest can copy them into
  // each request opened on it.
  f.connections[h].host = std::string(host);
  f.connections[h].port = port;
  return h;
}

InternetHandle OpenRequest(FakeTransport& f, InternetHandle connection, std::string_view method,
                           std::string_view objectPath, std::string_view version,
                           std::uint32_t flags) {
  f.Note("openRequest", {Number(connection), std::string(method), std::string(objectPath),
                         std::string(version), Number(flags)});
  if (f.failOpenRequest) return 0;
  const InternetHandle h = NewHandle(f, "request");
  FakeTransport::RequestState& state = f.requests[h];
  // A connection handle that Connect never made leaves the request's host and port at their
  // defaults; method and path are set either way.
  if (auto c = f.connections.find(connection); c != f.connections.end()) {
    state.request = c->second;
  }
  state.request.method = std::string(method);
  state.request.objectPath = std::string(objectPath);
  // With `answer` the response comes at the send, once the whole request
  // is known.
  if (!f.answer && !f.responses.empty()) {
    // Scripted responses go to requests in the order the requests are opened, not the order they
    // are sent; once the queue is empty, each request gets a default FakeResponse.
    state.response = std::move(f.responses.front());
    f.responses.pop_front();
  } else {
    state.response = FakeResponse{};
  }
  return h;
}

bool Send(FakeTransport& f, InternetHandle request, std::string_view headers,
          std::string_view body) {
  f.Note("send", {Number(request), std::string(headers), std::string(body)});
  auto it = f.requests.find(request);
  if (it == f.requests.end()) return false;
  // The request's headers and body are filled in before `answer` sees it, and its result replaces
  // whatever OpenRequest put there.
  if (f.answer) {
    it->second.request.headers = std::string(headers);
    it->second.request.body = std::string(body);
    it->second.response = f.answer(it->second.request);
  }
  // A failed send leaves `sent` false, so later reads and header queries on this request fail too.
  if (it->second.response.failSend) return false;
  it->second.sent = true;
  return true;
}

// Hands out the next bytes of the current piece, moving to the next piece
// once this one is used up; fails after `failReadAfterChunks` pieces.
bool Read(FakeTransport& f, InternetHandle request, char* buffer, int capacity, int& count) {
  f.Note("read", {Number(request), std::to_string(capacity)});
  // The hook runs on every read, even for an unknown handle, before anything is handed out.
  if (f.onRead) f.onRead(request);
  count = 0;
  auto it = f.requests.find(request);
  if (it == f.requests.end() || !it->second.sent) return false;
  FakeTransport::RequestState& s = it->second;
  const auto& chunks = s.response.bodyChunks;
  // A negative count never fails. With 1, the first piece is served in full, over as many reads as
  // it takes, and the next read fails; with 0, the first read fails.
  if (s.response.failReadAfterChunks >= 0 &&
      s.chunk >= static_cast<std::size_t>(s.response.failReadAfterChunks)) {
    return false;
  }
  // Past the last piece a read succeeds with a count of 0: the end of the body.
  if (s.chunk >= chunks.size()) return true;
  const std::string& piece = chunks[s.chunk];
  // One read never spans two pieces: a 10-byte piece read with capacity 4 comes out as 4, 4 and 2
  // bytes, and only then does the next piece start.
  const std::size_t n = std::min(piece.size() - s.offset, static_cast<std::size_t>(capacity));
  std::memcpy(buffer, piece.data() + s.offset, n);
  count = static_cast<int>(n);
  s.offset += n;
  if (s.offset >= piece.size()) {
    ++s.chunk;
    s.offset = 0;
  }
  return true;
}

bool QueryInfo(FakeTransport& f, InternetHandle request, int infoLevel, Text& buffer,
               int capacity) {
  f.Note("queryInfo", {Number(request), std::to_string(infoLevel), std::to_string(capacity)});
  auto it = f.requests.find(request);
  if (it == f.requests.end() || !it->second.sent || infoLevel != kQueryRawHeadersCrlf) {
    return false;
  }
  const std::string& block = it->second.response.rawHeaders;
  // The block must fit with a byte to spare, as in the libcurl transport: a 10-byte block needs a
  // capacity of 11.
  if (static_cast<int>(block.size()) + 1 > capacity) return false;
  buffer = block;
  return true;
}

bool CloseHandle(FakeTransport& f, InternetHandle handle) {
  f.Note("closeHandle", {Number(handle)});
  // Any handle is erased from both the request and connection tables, whatever its kind; requests
  // are unaffected when their connection is closed first, since each holds its own copy of host
  // and port.
  if (f.openHandles.erase(handle) == 0) {
    ++f.badCloses;
    return false;
  }
  f.requests.erase(handle);
  f.connections.erase(handle);
  return true;
}

bool SetCookie(FakeTransport& f, std::string_view url, std::string_view name,
               std::string_view value) {
  f.Note("setCookie", {std::string(url), std::string(name), std::string(value)});
  // Every cookie is accepted and kept as given, with no parsing, alongside the recorded call.
  f.cookies.push_back({std::string(url), std::string(name), std::string(value)});
  return true;
}

}  // namespace

void FakeTransport::Note(std::string operation, std::vector<std::string> arguments) {
  // Calls are kept in the order they were made, for Operations and CallsOf to read back.
  calls.push_back({std::move(operation), std::move(arguments)});
}

std::vector<std::string> FakeTransport::Operations() const {
  std::vector<std::string> names;
  for (const FakeCall& c : calls) names.push_back(c.operation);
  return names;
}

std::vector<FakeCall> FakeTransport::CallsOf(std::string_view operation) const {
  std::vector<FakeCall> found;
  for (const FakeCall& c : calls) {
    if (c.operation == operation) found.push_back(c);
  }
  return found;
}

HttpTransport FakeTransport::Transport() {
  HttpTransport t;
  // Each function captures `this`, so the FakeTransport must outlive the returned transport and
  // any copies of it.
  t.open = [this](std::string_view agent, int accessType, std::string_view proxy) {
    return Open(*this, agent, accessType, proxy);
  };
  t.connect = [this](InternetHandle root, std::string_view host, int port, std::string_view user,
                     std::string_view password, int service) {
    return Connect(*this, root, host, port, user, password, service);
  };
  t.openRequest = [this](InternetHandle connection, std::string_view method,
                         std::string_view objectPath, std::string_view version,
                         std::uint32_t flags) {
    return OpenRequest(*this, connection, method, objectPath, version, flags);
  };
  t.send = [this](InternetHandle request, std::string_view headers, std::string_view body) {
    return Send(*this, request, headers, body);
  };
  t.read = [this](InternetHandle request, char* buffer, int capacity, int& count) {
    return Read(*this, request, buffer, capacity, count);
  };
  t.queryInfo = [this](InternetHandle request, int infoLevel, Text& buffer, int capacity) {
    return QueryInfo(*this, request, infoLevel, buffer, capacity);
  };
  t.closeHandle = [this](InternetHandle handle) { return CloseHandle(*this, handle); };
  t.setCookie = [this](std::string_view url, std::string_view name, std::string_view value) {
    return SetCookie(*this, url, name, value);
  };
  return t;
}

}  // namespace dsr
