#include "language/WebAddresses.h"

#include <QUrl>

#include <algorithm>

namespace vnt::language {

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");

bool endsLink(QChar c) { return c.unicode() < 33 || c == u'>'; }
bool stopsWord(QChar c) { return endsLink(c) || c == u'<'; }

}  // namespace

std::vector<TextRange> FindWebAddresses(const QString& text) {
  std::vector<TextRange> links;
  qsizetype from = 0;
  while (from <= text.size()) {
    const qsizetype http = text.indexOf(kHttp, from, Qt::CaseInsensitive);
    const qsizetype https = text.indexOf(kHttps, from, Qt::CaseInsensitive);
    if (http < 0 && https < 0) break;
    // The two prefixes differ at their fifth character and cannot start at the same place, so the
    // smaller position is the next link.
    const bool secure = http < 0 || (https >= 0 && https < http);
    const qsizetype start = secure ? https : http;
    qsizetype end = start + (secure ? kHttps.size() : kHttp.size());
    while (end < text.size() && !endsLink(text[end])) ++end;
    links.push_back({start, end - start});
    // Go on inside the link's tail, where no further prefix can start.
    from = end - 2;
  }
  return links;
}

QString WordAtCaret(const QString& text, qsizetype caret) {
  // Clamping keeps both loops inside the text for a caret out of range.
  caret = std::clamp<qsizetype>(caret, 0, text.size());
  qsizetype begin = caret;
  while (begin > 0 && !stopsWord(text[begin - 1])) --begin;
  qsizetype end = caret;
  while (end < text.size() && !stopsWord(text[end])) ++end;
  return text.mid(begin, end - begin);
}

bool IsWebAddress(const QString& text) {
  if (!text.startsWith(kHttp, Qt::CaseInsensitive) && !text.startsWith(kHttps, Qt::CaseInsensitive)) return false;
  const QUrl url(text, QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString WebAddressOfLinkText(const QString& text) {
  const QString address = text.startsWith(QStringLiteral("http"), Qt::CaseInsensitive) ? text : kHttps + text;
  return IsWebAddress(address) ? address : QString();
}

}  // namespace vnt::language
