// The view's page, its script and stylesheet, and the headers of every answer.
#include "remote_page.h"

namespace orvik {
namespace {

// Holds the page's texts and builds the heads of the answers. PageHtml loads the stylesheet and
// script as requests of their own, because the policy here blocks inline ones. The script points
// the picture at /stream, which StreamHead opens and StreamPartHead continues for each JPEG; after
// an error it reconnects under a new viewer id. Pointer actions go back through /input in the form
// ParseInputBatch reads, and the script's 64 actions a request must not exceed kMaxBatchEvents, or
// the whole batch is refused.
constexpr std::string_view kSecurityHeaders =
    "Cache-Control: no-store\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "X-Frame-Options: DENY\r\n"
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n";

// The text after the code in the status line; a status not listed still gets a well-formed line,
// with "Error" as its reason.
const char* ReasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 421:
      return "Misdirected Request";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

}  // namespace

// The token is placed in the attribute values and queries as it is, with no escaping, so it must
// consist of characters that need none in either.
std::string PageHtml(std::string_view token) {
  // The empty data: icon keeps the browser from requesting a favicon on its own; it is why the
  // policy's img-src allows data: beside 'self'.
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no\">"
      "<meta name=\"referrer\" content=\"no-referrer\"><title>Orvik map</title>"
      "<link rel=\"icon\" href=\"data:,\"><link rel=\"stylesheet\" href=\"/page.css?t=";
  page.append(token);
  // The escapes are an ellipsis in UTF-8, matching the page's charset. A hexadecimal digit typed
  // right after them would be read as part of the last escape.
  page +=
      "\"></head><body><img id=\"picture\" alt=\"\" draggable=\"false\">"
      "<div id=\"status\">Waiting for the map\xE2\x80\xA6</div><script src=\"/page.js?t=";
  // This copy serves only the request for the script file: the script takes its own token from the
  // page's address.
  page.append(token);
  page += "\"></script></body></html>\n";
  return page;
}

// `object-fit: contain` leaves bars beside the picture, and the script's place() computes the same
// fit to leave them out, so the two must change together. `touch-action: none` stops the browser
// from taking a drag as a scroll or zoom, which would cancel the pointer. The status text ignores
// the pointer, so presses on it reach the picture.
const std::string_view kPageStyle = R"(html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#picture { display: block; width: 100vw; height: 100vh; object-fit: contain; touch-action: none;
  user-select: none; -webkit-user-select: none; -webkit-touch-callout: none; }
#status { position: fixed; left: 0; right: 0; top: 45%; text-align: center; color: #bbb;
  font: 16px sans-serif; pointer-events: none; }
#status[hidden] { display: none; }
)";

// The token goes from the address bar at once (history.replaceState), so that a screen shared or a
// screenshot taken does not show it; the script keeps it for its own requests. Input waits for the
// answer to the one request before it, so the server sees every action in order; moves queued
// meanwhile are merged per pointer.
const std::string_view kPageScript = R"((() => {
  'use strict';
  const token = new URLSearchParams(location.search).get('t') || '';
  history.replaceState(null, '', location.pathname);
  const picture = document.getElementById('picture');
  const status = document.getElementById('status');
  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  let viewer = '';

  function connect() {
    viewer = hex(crypto.getRandomValues(new Uint8Array(12)));
    picture.src = '/stream?t=' + token + '&v=' + viewer;
  }
  picture.addEventListener('load', () => { status.hidden = true; });
  picture.addEventListener('error', () => {
    status.hidden = false;
    status.textContent = 'No picture from the map; trying again\u2026';
    setTimeout(connect, 2000);
  });

  // Where the event is on the picture, 0..1 each way, with the bars beside a kept aspect left out.
  function place(event) {
    const box = picture.getBoundingClientRect();
    const w = picture.naturalWidth, h = picture.naturalHeight;
    if (!w || !h) return null;
    const scale = Math.min(box.width / w, box.height / h);
    const left = box.left + (box.width - w * scale) / 2, top = box.top + (box.height - h * scale) / 2;
    return [(event.clientX - left) / (w * scale), (event.clientY - top) / (h * scale)];
  }

  const queue = [];
  let sending = false;
  function flush() {
    if (sending || queue.length === 0) return;
    const batch = queue.splice(0, 64).map((item) => item.text).join('~');
    sending = true;
    fetch('/input?t=' + token + '&v=' + viewer + '&e=' + batch, { cache: 'no-store' })
      .catch(() => {}).finally(() => { sending = false; flush(); });
  }
  function send(kind, event, notches) {
    const at = place(event);
    if (!at) return false;
    if (kind === 'd' && (at[0] < 0 || at[0] > 1 || at[1] < 0 || at[1] > 1)) return false;
    const id = event.pointerId === undefined ? 0 : event.pointerId >>> 0;
    const touch = event.pointerType === 'touch' ? 1 : 0;
    const button = (kind === 'd' || kind === 'u') && event.button === 2 ? 2 : 0;
    const text = [kind, id, touch, button, at[0].toFixed(5), at[1].toFixed(5), (notches || 0).toFixed(3)].join('_');
    const last = queue[queue.length - 1];
    if (kind === 'm' && last && last.kind === 'm' && last.id === id) queue.pop();
    queue.push({ kind, id, text });
    flush();
    return true;
  }

  const pressed = new Set();
  picture.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (!send('d', event)) return;
    pressed.add(event.pointerId);
    picture.setPointerCapture(event.pointerId);
  });
  picture.addEventListener('pointermove', (event) => {
    if (event.pointerType !== 'mouse' && !pressed.has(event.pointerId)) return;
    send('m', event);
  });
  for (const [type, kind] of [['pointerup', 'u'], ['pointercancel', 'c']]) {
    picture.addEventListener(type, (event) => {
      if (!pressed.delete(event.pointerId)) return;
      send(kind, event);
    });
  }
  picture.addEventListener('wheel', (event) => {
    event.preventDefault();
    const lines = event.deltaMode === 1 ? event.deltaY / 3 : event.deltaMode === 2 ? event.deltaY * 10 : event.deltaY / 100;
    send('w', event, -lines);
  }, { passive: false });
  picture.addEventListener('contextmenu', (event) => event.preventDefault());
  // After the document's load: a stream never ends, and would hold that event back.
  if (document.readyState === 'complete') connect(); else addEventListener('load', connect);
})();
)";

// Gives the head only; the caller sends the body after it, and `length` must be that body's size
// in bytes, or a kept connection loses its place. An empty `contentType` leaves that header out.
std::string ResponseHead(int status, std::string_view contentType, std::size_t length, bool keepAlive) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
  if (!contentType.empty()) {
    head += "Content-Type: ";
    head.append(contentType);
    head += "\r\n";
  }
  head += "Content-Length: " + std::to_string(length) + "\r\n";
  // The block ends with its own line break, so another header can follow directly; the blank line
  // that ends the head must come last.
  head.append(kSecurityHeaders);
  head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return head;
}

// Has no Content-Length, since the stream has no known end: closing the connection ends it. The
// first boundary line is already included, so a StreamPartHead comes next; later parts need a
// boundary line sent before them.
std::string StreamHead() {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=";
  head.append(kStreamBoundary);
  head += "\r\n";
  head.append(kSecurityHeaders);
  head += "Connection: close\r\n\r\n--";
  head.append(kStreamBoundary);
  head += "\r\n";
  return head;
}

// Writes no boundary, only the part's headers and the blank line after which exactly `length`
// bytes of JPEG must follow.
std::string StreamPartHead(std::size_t length) {
  return "Content-Type: image/jpeg\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

}  // namespace orvik
