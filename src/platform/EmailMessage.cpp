#include "platform/EmailMessage.h"

#include "platform/Unicode.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <gmime/gmime.h>
#include <memory>
#include <vector>

namespace qm::platform {
namespace {

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T> using GRef = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFree>;

// GMime is set up once, on first use; its state lives as long as the process.
GMimeParserOptions* parserOptions() {
    static GMimeParserOptions* const options = [] {
        g_mime_init();
        GMimeParserOptions* o = g_mime_parser_options_new();
        // Undeclared 8-bit header text: UTF-8 when it is valid, else the usual Western charset.
        static const char* fallback[] = {"utf-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        return o;
    }();
    return options;
}

QByteArray streamBytes(GMimeStream* stream) {
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!bytes || !bytes->data) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// Written with CR LF line ends, as mail travels.
QByteArray writeObject(GMimeObject* object) {
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    GMimeFormatOptions* format = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_object_write_to_stream(object, format, stream.get());
    g_mime_format_options_free(format);
    return streamBytes(stream.get());
}

QByteArray partContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    return streamBytes(stream.get());
}

// GMime stops nesting parts and embedded messages at about a thousand levels, which its recursion
// takes some 200 KB of stack for; address fields are bounded before they get here.
GMimeMessage* construct(const QByteArray& bytes) {
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return g_mime_parser_construct_message(parser.get(), parserOptions());
}

QByteArray unfold(QByteArrayView in) {
    QByteArray out;
    out.reserve(in.size());
    const char* s = in.data();
    const qsizetype n = in.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        if (c != '\r' && c != '\n') continue;
        out.append(s + copied, i - copied);
        copied = i + 1;
        if (c == '\r' && i + 1 < n && s[i + 1] == '\n') continue;
        if (c == '\n' && i + 1 < n && (s[i + 1] == ' ' || s[i + 1] == '\t')) {
            out += ' ';
            ++i;
            copied = i + 1;
        } else if (c == '\r') {
            out += c;
        }
    }
    out.append(s + copied, n - copied);
    qsizetype lead = 0;
    while (lead < out.size() && (out[lead] == ' ' || out[lead] == '\t'))
        ++lead;
    return out.remove(0, lead);
}

QByteArray unfold(const char* raw) {
    return raw ? unfold(QByteArrayView(raw)) : QByteArray();
}

void collectHeaders(GMimeObject* object, QList<QByteArray>& names, QList<QByteArray>& values) {
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    if (!list) return;
    const int count = g_mime_header_list_get_count(list);
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(list, i);
        const char* name = g_mime_header_get_name(h);
        names.append(QByteArray(name ? name : ""));
        values.append(unfold(g_mime_header_get_raw_value(h)));
    }
}

QByteArray rawHeaderOf(GMimeObject* object, const char* name) {
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    GMimeHeader* h = list ? g_mime_header_list_get_header(list, name) : nullptr;
    return h ? unfold(g_mime_header_get_raw_value(h)) : QByteArray();
}

// A parameter's value as the header writes it: quotes and escapes taken off, RFC 2231 pieces
// joined in order, nothing decoded. The RFC 2231 forms win over the plain one, as when decoding.
QByteArray rawParameter(const QByteArray& value, const QByteArray& name) {
    QList<QByteArray> segments;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\' && i + 1 < value.size()) {
            current += c;
            current += value[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            segments.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    segments.append(current);

    const QByteArray wanted = name.toLower();
    QByteArray plain, extended;
    bool havePlain = false, haveExtended = false;
    QMap<int, QByteArray> pieces;
    for (qsizetype s = 1; s < segments.size(); ++s) {
        const QByteArray& seg = segments[s];
        const qsizetype eq = seg.indexOf('=');
        if (eq < 0) continue;
        const QByteArray attr = seg.left(eq).trimmed().toLower();
        QByteArray val = seg.mid(eq + 1).trimmed();
        if (val.startsWith('"')) {
            QByteArray unquoted;
            for (qsizetype i = 1; i < val.size(); ++i) {
                if (val[i] == '\\' && i + 1 < val.size()) {
                    unquoted += val[++i];
                    continue;
                }
                if (val[i] == '"') break;
                unquoted += val[i];
            }
            val = unquoted;
        }
        if (attr == wanted) {
            if (!havePlain) plain = val;
            havePlain = true;
        } else if (attr == wanted + '*') {
            if (!haveExtended) extended = val;
            haveExtended = true;
        } else if (attr.startsWith(wanted + '*')) {
            QByteArray index = attr.mid(wanted.size() + 1);
            if (index.endsWith('*')) index.chop(1);
            bool ok = false;
            const int n = index.size() <= 4 ? index.toInt(&ok) : -1;
            if (ok && n >= 0 && !pieces.contains(n)) pieces.insert(n, val);
        }
    }
    if (haveExtended) return extended;
    if (!pieces.isEmpty()) {
        QByteArray joined;
        for (const QByteArray& piece : std::as_const(pieces))
            joined += piece;
        return joined;
    }
    return plain;
}

bool isAsciiCharset(const QByteArray& cs) {
    return cs == "us-ascii" || cs == "ascii" || cs == "ansi_x3.4-1968";
}

// Longer than any real charset name (language tag included). GMime copies the charset of an encoded
// word ("=?charset*lang?Q?...?=") or of an RFC 2231 value ("name*=charset'lang'...") onto the stack, so a
// name of a few megabytes exhausts it.
constexpr qsizetype kMaxCharsetName = 100;

// Text from bytes in a declared charset. An unknown or missing charset (or ASCII that is not ASCII)
// reads as UTF-8 when the bytes are valid UTF-8, else as Windows-1252.
QString toText(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArray cs = charset.trimmed().toLower();
    if (!cs.isEmpty() && cs.size() <= kMaxCharsetName && !isAsciiCharset(cs)) {
        QStringDecoder decoder(cs.constData());
        if (!decoder.isValid()) {
            const char* alias = g_mime_charset_iconv_name(cs.constData());
            if (alias) decoder = QStringDecoder(alias);
        }
        if (decoder.isValid()) return SansSurrogateIsole(decoder.decode(bytes));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder western("windows-1252");
    if (western.isValid()) return western.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString fromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

void appendMailboxes(InternetAddressList* list, QList<EmailAddress>& out, int depth) {
    if (!list || depth > 4) return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            const QString addr = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
            if (!addr.isEmpty()) out.append({fromUtf8(internet_address_get_name(a)), addr});
        } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
            appendMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out, depth + 1);
        }
    }
}

// GMime's address parser descends one level per group ("name:") and runs out of stack on a field of
// tens of thousands of them (a 90 KB To: line does it). Groups never nest in real mail and a field holds
// a few at most, so a field that opens more groups than this, or nests comments deeper, is flattened
// before GMime reads it.
constexpr int kMaxAddressNesting = 64;

struct Nesting {
    int groups = 0;   // ':' outside quoted strings and comments
    int comments = 0; // deepest comment
};

// A quote or comment that never closes is read as plain text from there on: the address parser does
// not always honour it either, so its colons must count. Linear: each closing search runs once.
Nesting nestingOf(const char* s, qsizetype n) {
    Nesting out;
    bool quotes = true, comments = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == '"' && quotes) {
            qsizetype j = i + 1;
            while (j < n && s[j] != '"')
                j += s[j] == '\\' ? 2 : 1;
            if (j < n) {
                i = j;
                continue;
            }
            quotes = false;
        } else if (c == '(' && comments) {
            int depth = 0;
            qsizetype j = i;
            for (; j < n; ++j) {
                if (s[j] == '\\') {
                    ++j;
                } else if (s[j] == '(') {
                    out.comments = std::max(out.comments, ++depth);
                } else if (s[j] == ')' && --depth == 0) {
                    break;
                }
            }
            if (j < n) {
                i = j;
                continue;
            }
            comments = false;
        } else if (c == ':') {
            ++out.groups;
        }
    }
    return out;
}

// With no ':' and no parentheses left nothing can nest: group names read as words, comments as text.
void flattenIfTooDeep(char* s, qsizetype n) {
    const Nesting nesting = nestingOf(s, n);
    if (nesting.groups <= kMaxAddressNesting && nesting.comments <= kMaxAddressNesting) return;
    for (qsizetype i = 0; i < n; ++i)
        if (s[i] == ':' || s[i] == '(' || s[i] == ')') s[i] = ' ';
}

bool isAddressField(QByteArrayView name) {
    static const char* const names[] = {"from",
                                        "sender",
                                        "reply-to",
                                        "to",
                                        "cc",
                                        "bcc",
                                        "return-path",
                                        "mail-followup-to",
                                        "mail-reply-to",
                                        "disposition-notification-to",
                                        "return-receipt-to",
                                        "errors-to",
                                        "apparently-to",
                                        "delivered-to",
                                        "envelope-to",
                                        "x-original-to"};
    // Every line of a message is looked at: no copy of the name.
    if (name.size() >= 7 && qstrnicmp(name.data(), "resent-", 7) == 0) return true;
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) {
        return qsizetype(qstrlen(n)) == name.size() && qstrnicmp(name.data(), n, name.size()) == 0;
    });
}

// An encoded word or an RFC 2231 value whose charset name is too long is left as plain text: the word
// loses its "=?", the parameter the '*' that makes it extended. Linear: the next '?' and the next quote
// are each searched for once across the text.
void boundCharsetNames(char* s, qsizetype n) {
    qsizetype question = -1, quote = -1;
    const auto nextFrom = [&](qsizetype& found, qsizetype from, char c) {
        if (found < from) {
            found = from;
            while (found < n && s[found] != c)
                ++found;
        }
        return found;
    };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != '=') continue;
        if (i + 1 < n && s[i + 1] == '?' && nextFrom(question, i + 2, '?') - (i + 2) > kMaxCharsetName)
            s[i + 1] = ' ';
        qsizetype star = i;
        while (star > 0 && isSpace(s[star - 1]))
            --star;
        if (star > 0 && s[star - 1] == '*') {
            const qsizetype end = nextFrom(quote, i + 1, '\'');
            if (end < n && end - (i + 1) > kMaxCharsetName) s[star - 1] = ' ';
        }
    }
}

// One line of a header block as GMime reads it: the field's name (up to 80 characters), the colon after
// it and any blanks (-1 when the line starts no field), the end of the line with its folds (the
// position of its last line feed, or the text's end), and the end of the value (before a last CR).
struct LigneEnTete {
    qsizetype nameEnd;
    qsizetype colon;
    qsizetype end;
    qsizetype valueEnd;
};

LigneEnTete lireLigne(const QByteArray& in, qsizetype line) {
    const auto isNameChar = [](char c) { return c > ' ' && c < 127 && c != ':'; };
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const char* s = in.constData();
    const qsizetype n = in.size();
    qsizetype i = line;
    while (i < n && i - line < 80 && isNameChar(s[i]))
        ++i;
    const qsizetype nameEnd = i;
    while (i < n && isBlank(s[i]))
        ++i;
    const qsizetype colon = nameEnd > line && i < n && s[i] == ':' ? i : -1;
    qsizetype end = line;
    for (;;) {
        end = in.indexOf('\n', end);
        if (end < 0 || end + 1 >= n || !isBlank(s[end + 1])) break;
        ++end;
    }
    if (end < 0) end = n;
    return {nameEnd, colon, end, end > line && end < n && s[end - 1] == '\r' ? end - 1 : end};
}

// The text with every header field bounded: address fields nested past the bound flattened, charset
// names too long read as text. GMime reads header blocks in the message, in its parts and in embedded
// messages (message/rfc822, digest parts), so every line that starts a field counts, body lines
// included: no real text is bounded by either rule. Folded lines belong to the field; GMime also takes
// blanks before the colon. Bytes are replaced one for one.
QByteArray boundHeaderFields(const QByteArray& in) {
    QByteArray out = in;
    const char* s = in.constData();
    const qsizetype n = in.size();
    qsizetype line = 0;
    while (line < n) {
        const LigneEnTete l = lireLigne(in, line);
        if (l.colon >= 0) {
            char* value = out.data() + l.colon + 1;
            const qsizetype size = l.end - l.colon - 1;
            if (isAddressField(QByteArrayView(s + line, l.nameEnd - line))) flattenIfTooDeep(value, size);
            boundCharsetNames(value, size);
        }
        line = l.end + 1;
    }
    return out;
}

// Longer than any real header value. GMime's header reader grows its buffer 64 bytes at a time (a field
// folded on 300,000 lines is copied again for every few lines) and decodes a message's subject as it
// reads it, its own and an embedded message's alike (see decodeText): a value of megabytes costs it
// minutes. Such a value is held here, and GMime reads a short stand-in in its place.
constexpr qsizetype kMaxGMimeValue = 16 * 1024;
// More fields than any real header holds. GMime makes an object of each (300,000 short fields cost it
// seconds): past these, the fields of a header block are held in runs, each read by GMime as one field.
constexpr qsizetype kMaxGMimeFields = 1000;

// The long values and the runs of fields of a text, each replaced by a stand-in: its prefix and its index.
struct HeldValues {
    QByteArray prefix;
    // A long value: what followed the colon, folds included, up to the field's line end. A run: its lines,
    // from the first field's name to the last one's line end, which stays in the text.
    QList<QByteArrayView> values;
    QList<bool> runs;     // the value is a run, held in place of a field named by its stand-in
    QList<bool> released; // by candidate: left in the text, GMime having read it as something else

    QByteArray standIn(qsizetype i) const { return prefix + QByteArray::number(i); }
    // The index of the value whose stand-in text is, or -1.
    qsizetype indexOf(QByteArrayView text) const {
        if (values.isEmpty() || !text.startsWith(prefix)) return -1;
        bool ok = false;
        const qsizetype k = text.sliced(prefix.size()).toLongLong(&ok);
        return ok && k >= 0 && k < values.size() && text == standIn(k) ? k : -1;
    }
};

// The text GMime reads (the held values point into in). Any line can start a header block for GMime (a
// part's, an embedded message's, a digest's), so every line that starts a field is looked at, body lines
// too; what GMime did not read as a header value or field is released and the text read again (see
// parse). Content-* fields, which shape the body, are left whole and never join a run.
QByteArray holdLongValues(const QByteArray& in, HeldValues& held) {
    const char* s = in.constData();
    const qsizetype n = in.size();
    QByteArray out;
    qsizetype copied = 0;
    qsizetype candidate = -1;
    const auto hold = [&](qsizetype from, qsizetype to, bool run) {
        ++candidate;
        if (held.prefix.isEmpty()) {
            do {
                held.prefix = "qm" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '-';
            } while (in.contains(held.prefix));
            out.reserve(n);
        }
        if (candidate >= held.released.size()) held.released.append(false);
        if (held.released[candidate]) return;
        out.append(s + copied, from - copied);
        out += held.standIn(held.values.size());
        if (run) out += ": x";
        copied = to;
        held.values.append(QByteArrayView(s + from, to - from));
        held.runs.append(run);
    };
    qsizetype fields = 0;                 // in the block so far
    qsizetype runStart = -1, runEnd = -1; // the run being gathered
    const auto endRun = [&] {
        if (runStart >= 0) hold(runStart, runEnd, true);
        runStart = -1;
    };
    for (qsizetype line = 0; line < n;) {
        const auto [nameEnd, colon, end, valueEnd] = lireLigne(in, line);
        const qsizetype valueStart = colon + 1;
        const bool field = colon >= 0 && !(nameEnd - line >= 8 && qstrnicmp(s + line, "content-", 8) == 0);
        fields = colon >= 0 ? fields + 1 : 0;
        if (field && fields > kMaxGMimeFields) {
            if (runStart < 0) runStart = line;
            runEnd = valueEnd;
        } else {
            endRun();
            if (field && valueEnd - valueStart > kMaxGMimeValue) hold(valueStart, valueEnd, false);
        }
        line = end + 1;
    }
    endRun();
    if (held.values.isEmpty()) return in;
    out.append(s + copied, n - copied);
    return out;
}

// Marks released every candidate whose stand-in is not a whole header value of the message or of a part
// or message in it; true when one is. The stand-ins are numbered in the order of the candidates held.
bool releaseMisread(GMimeObject* top, HeldValues& held) {
    QList<bool> read(held.values.size(), false);
    std::vector<GMimeObject*> pending{top};
    while (!pending.empty()) {
        GMimeObject* object = pending.back();
        pending.pop_back();
        if (GMimeHeaderList* list = g_mime_object_get_header_list(object)) {
            const int count = g_mime_header_list_get_count(list);
            for (int i = 0; i < count; ++i) {
                GMimeHeader* h = g_mime_header_list_get_header_at(list, i);
                if (const qsizetype k = held.indexOf(g_mime_header_get_name(h)); k >= 0 && held.runs[k])
                    read[k] = true;
                const QByteArray value = unfold(g_mime_header_get_raw_value(h)).trimmed();
                if (const qsizetype k = held.indexOf(value); k >= 0 && !held.runs[k]) read[k] = true;
            }
        }
        if (GMIME_IS_MESSAGE(object)) {
            if (GMimeObject* part = g_mime_message_get_mime_part(GMIME_MESSAGE(object)))
                pending.push_back(part);
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
                pending.push_back(GMIME_OBJECT(inner));
        } else if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                pending.push_back(g_mime_multipart_get_part(multipart, i));
        }
    }
    bool any = false;
    qsizetype k = 0;
    for (qsizetype c = 0; c < held.released.size(); ++c) {
        if (held.released[c]) continue;
        if (!read[k++]) {
            held.released[c] = true;
            any = true;
        }
    }
    return any;
}

void appendCrlf(QByteArray& out, QByteArrayView in, bool loneCr);

// A writing of GMime's (the message, an embedded one) with the held values back in the place of their
// stand-ins, which it writes as it read them.
QByteArray putBackHeldValues(const QByteArray& written, const HeldValues& held) {
    if (held.values.isEmpty()) return written;
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = written.indexOf(held.prefix); at >= 0; at = written.indexOf(held.prefix, at + 1)) {
        qsizetype end = at + held.prefix.size();
        while (end < written.size() && written[end] >= '0' && written[end] <= '9')
            ++end;
        const qsizetype k = held.indexOf(QByteArrayView(written).sliced(at, end - at));
        if (k < 0) continue;
        // A run stands as a whole field: its name, then a value up to the line end.
        if (held.runs[k]) {
            end = written.indexOf('\n', end);
            if (end < 0) end = written.size();
            if (end > at && written[end - 1] == '\r') --end;
        }
        if (out.isEmpty()) {
            qsizetype size = written.size();
            for (QByteArrayView v : held.values)
                size += v.size();
            out.reserve(size + size / 32);
        }
        out.append(written.constData() + copied, at - copied);
        appendCrlf(out, held.values[k], false);
        copied = end;
    }
    if (copied == 0) return written;
    out.append(written.constData() + copied, written.size() - copied);
    return out;
}

bool isLwsp(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString decodeWhole(const QByteArray& text) {
    GChars decoded(g_mime_utils_header_decode_text(parserOptions(), text.constData()));
    return fromUtf8(decoded.get());
}

// A header text with its encoded words decoded by GMime, in a time linear in its size. For each
// "=?charset?B?" (or Q) GMime looks for the closing "?=" up to the end of the text and, finding none,
// starts again two bytes further on: a value of unclosed words costs it the square of its size. Past the
// last "?=" no word can close, so that part is handed to it in pieces that each begin where one of its
// own tokens begins (its tokens are followed here the way it cuts them): a token past the last "?=" is
// plain text, read on its own, so the pieces read as the whole does, and no search runs past its piece.
QString decodeText(const QByteArray& text) {
    const qsizetype lastClose = text.lastIndexOf("?=");
    const qsizetype tailFrom = lastClose < 0 ? 0 : lastClose + 2;
    if (text.indexOf("=?", tailFrom) < 0) return decodeWhole(text);

    const char* s = text.constData();
    const qsizetype n = text.size();
    const auto opensAt = [&](qsizetype i) { return i + 1 < n && s[i] == '=' && s[i + 1] == '?'; };
    qsizetype nextClose = -1; // the last "?=" found, searched for again only once passed
    const auto closeFrom = [&](qsizetype from) {
        if (nextClose != -1 && nextClose >= from) return nextClose;
        if (from > lastClose) return qsizetype(-1);
        nextClose = text.indexOf("?=", from);
        return nextClose;
    };
    // Token starts (a token being its blanks and its word), as GMime's loose reading of a text cuts them.
    QList<qsizetype> starts;
    qsizetype i = 0;
    while (i < n) {
        starts.append(i);
        while (i < n && isLwsp(s[i]))
            ++i;
        if (i == n) break;
        const qsizetype word = i;
        if (opensAt(i)) {
            qsizetype j = i + 2;
            while (j < n && s[j] != '?')
                ++j;
            if (j + 2 < n && (s[j + 1] == 'B' || s[j + 1] == 'b' || s[j + 1] == 'Q' || s[j + 1] == 'q') &&
                s[j + 2] == '?') {
                const qsizetype close = closeFrom(j + 3);
                if (close >= 0) {
                    i = close + 2;
                    continue;
                }
                i = word + 2;
            } else {
                i = j;
            }
        }
        while (i < n && !isLwsp(s[i]) && !opensAt(i))
            ++i;
    }
    starts.append(n);

    // Pieces of a few hundred bytes; a long token (one word can be the whole value) stands alone.
    constexpr qsizetype kPiece = 256;
    QString out;
    qsizetype pieceStart = 0;
    for (qsizetype t = 0; t + 1 < starts.size(); ++t) {
        const qsizetype start = starts[t];
        if (start < tailFrom || start == pieceStart) continue;
        if (start - pieceStart >= kPiece || starts[t + 1] - start > kPiece) {
            out += decodeWhole(text.mid(pieceStart, start - pieceStart));
            pieceStart = start;
        }
    }
    out += decodeWhole(text.mid(pieceStart));
    return out;
}

QList<EmailAddress> parseAddresses(const QByteArray& text) {
    QList<EmailAddress> out;
    if (text.trimmed().isEmpty()) return out;
    QByteArray bounded = text;
    flattenIfTooDeep(bounded.data(), bounded.size());
    boundCharsetNames(bounded.data(), bounded.size());
    GRef<InternetAddressList> list(internet_address_list_parse(parserOptions(), bounded.constData()));
    appendMailboxes(list.get(), out, 0);
    return out;
}

QString mimeTypeOf(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type) return {};
    GChars s(g_mime_content_type_get_mime_type(type));
    return fromUtf8(s.get()).toLower();
}

// The decoded file name: Content-Disposition filename first, then Content-Type name.
QString decodedName(GMimeObject* object) {
    if (GMIME_IS_PART(object)) return fromUtf8(g_mime_part_get_filename(GMIME_PART(object)));
    const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
    if (!name) name = g_mime_object_get_content_type_parameter(object, "name");
    return fromUtf8(name);
}

QString rawNameOf(GMimeObject* object) {
    QByteArray name = rawParameter(rawHeaderOf(object, "Content-Disposition"), "filename");
    if (name.isEmpty()) name = rawParameter(rawHeaderOf(object, "Content-Type"), "name");
    return QString::fromLatin1(name);
}

// Appends in to out with every line end made CR LF; with loneCr false a CR that ends no line is left
// alone.
void appendCrlf(QByteArray& out, QByteArrayView in, bool loneCr) {
    const char* s = in.data();
    const qsizetype n = in.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == '\r') {
            if (i + 1 < n && s[i + 1] == '\n') {
                ++i;
                continue;
            }
            if (!loneCr) continue;
        } else if (s[i] != '\n') {
            continue;
        }
        // A bare LF, or a lone CR that ends a line.
        out.append(s + copied, i - copied);
        out += "\r\n";
        copied = i + 1;
    }
    out.append(s + copied, n - copied);
}

// Every line end becomes CR LF; with loneCr false a CR that ends no line is left alone.
QByteArray normaliseCrlf(const QByteArray& in, bool loneCr) {
    QByteArray out;
    out.reserve(in.size() + in.size() / 32);
    appendCrlf(out, in, loneCr);
    return out;
}

// Caller text never reaches a header with a line end (or a NUL that would cut it short).
QString clean(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    out.remove(QChar(0));
    return out;
}

bool isHeaderName(const QString& name) {
    if (name.isEmpty() || name.size() > 76) return false;
    for (const QChar c : name)
        if (c.unicode() < 33 || c.unicode() > 126 || c == QLatin1Char(':')) return false;
    return true;
}

bool isOwnHeader(const QString& name) {
    static const QStringList own = {QStringLiteral("from"),       QStringLiteral("to"),
                                    QStringLiteral("cc"),         QStringLiteral("bcc"),
                                    QStringLiteral("subject"),    QStringLiteral("date"),
                                    QStringLiteral("message-id"), QStringLiteral("mime-version")};
    const QString lower = name.toLower();
    return own.contains(lower) || lower.startsWith(QLatin1String("content-"));
}

bool addressesFrom(const QStringList& entries, QList<EmailAddress>& out) {
    out.clear();
    bool allRead = true;
    for (const QString& entry : entries) {
        const QString text = clean(entry).trimmed();
        if (text.isEmpty()) continue;
        const QList<EmailAddress> found = parseAddresses(text.toUtf8());
        if (found.isEmpty()) allRead = false;
        out += found;
    }
    return allRead;
}

// Quoted-printable only when plain 7-bit lines would not carry the text.
bool needsQuotedPrintable(const QByteArray& body) {
    qsizetype lineLength = 0;
    for (const char c : body) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            lineLength = 0;
            continue;
        }
        if (u >= 0x80 || (u < 0x20 && c != '\t') || u == 0x7f) return true;
        if (++lineLength > 998) return true;
    }
    return false;
}

GMimeObject* textPart(const QString& body) {
    QString text = body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The last line gets its line end, whichever transfer encoding is chosen.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    GMimePart* part = GMIME_PART(g_mime_text_part_new_with_subtype("plain"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    GRef<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, needsQuotedPrintable(bytes)
                                               ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                               : GMIME_CONTENT_ENCODING_7BIT);
    return GMIME_OBJECT(part);
}

QString cleanMimeType(const QString& mimeType) {
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9!#$&^_.+-]+/[a-z0-9!#$&^_.+-]+$"));
    const QString type = mimeType.trimmed().toLower();
    return valid.match(type).hasMatch() ? type : QStringLiteral("application/octet-stream");
}

GMimeObject* attachmentPart(const EmailAttachment& a) {
    const QString mimeType = cleanMimeType(a.mimeType);
    const qsizetype slash = mimeType.indexOf(QLatin1Char('/'));
    const QByteArray type = mimeType.left(slash).toLatin1();
    const QByteArray subtype = mimeType.mid(slash + 1).toLatin1();
    GMimePart* part = g_mime_part_new_with_type(type.constData(), subtype.constData());
    g_mime_part_set_filename(part, clean(a.Name).toUtf8().constData());
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(a.data.constData(), size_t(a.data.size())));
    GRef<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

QByteArray messageIdDomain(const QString& sender) {
    const QString domain = sender.mid(sender.lastIndexOf(QLatin1Char('@')) + 1);
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.-]+$"));
    if (sender.contains(QLatin1Char('@')) && hostName.match(domain).hasMatch()) return domain.toLatin1();
    return "localhost";
}

TransferEncoding transferOf(GMimePart* part) {
    switch (g_mime_part_get_content_encoding(part)) {
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
        return TransferEncoding::QuotedPrintable;
    case GMIME_CONTENT_ENCODING_BASE64:
        return TransferEncoding::Base64;
    default:
        return TransferEncoding::Identity;
    }
}

} // namespace

struct EmailMessage::Content {
    struct Header {
        QByteArray name;
        QByteArray value; // of a run: its lines as they came, read only when a field is looked for
        bool run = false;
    };
    QList<Header> headers;                    // parsed
    QList<std::pair<QString, QString>> extra; // built
    QString subject;
    // Parsed and not changed since: the subject and the address lists are worked out from their headers
    // when asked, not by every parse (a listed message's source is parsed again each time it is shown, and
    // a stranger's From can hold megabytes of addresses).
    bool fromHeaders = false;
    QList<EmailAddress> from, to, cc, bcc;
    QByteArray plainBytes, plainCharset, htmlBytes, htmlCharset;
    TransferEncoding plainTransfer = TransferEncoding::Identity;
    TransferEncoding htmlTransfer = TransferEncoding::Identity;
    QByteArray sourceBytes;
    QString bodyPlain, bodyHtml;
    QList<EmailAttachment> attachments;

    QByteArray header(const QByteArray& name) const {
        for (const Header& h : headers) {
            if (!h.run) {
                if (h.name.compare(name, Qt::CaseInsensitive) == 0) return h.value;
                continue;
            }
            // The fields of a run, read as GMime reads a field.
            for (qsizetype line = 0; line < h.value.size();) {
                const auto [nameEnd, colon, end, valueEnd] = lireLigne(h.value, line);
                if (colon >= 0 && nameEnd - line == name.size() &&
                    qstrnicmp(h.value.constData() + line, name.constData(), name.size()) == 0)
                    return unfold(QByteArrayView(h.value).sliced(colon + 1, valueEnd - colon - 1));
                line = end + 1;
            }
        }
        return {};
    }
};

EmailMessage::EmailMessage() : d(std::make_shared<Content>()) {}
EmailMessage::EmailMessage(const EmailMessage&) = default;
EmailMessage::EmailMessage(EmailMessage&&) noexcept = default;
EmailMessage& EmailMessage::operator=(const EmailMessage&) = default;
EmailMessage& EmailMessage::operator=(EmailMessage&&) noexcept = default;
EmailMessage::~EmailMessage() = default;

const EmailMessage::Content& EmailMessage::content(std::shared_ptr<const Content>& keep) const {
    if (d) return *d;
    keep = parse(m_raw).d;
    return *keep;
}

template <typename T> T EmailMessage::value(T Content::*field) const {
    std::shared_ptr<const Content> keep;
    return content(keep).*field;
}

EmailMessage::Content& EmailMessage::edit() {
    m_changed = true;
    if (!d)
        d = parse(m_raw).d;
    else if (d.use_count() > 1)
        d = std::make_shared<Content>(*d);
    // From here on the subject and the addresses are the ones held, as building sets them.
    if (d->fromHeaders) {
        d->subject = subjectDecoded();
        d->from = fromAddresses();
        d->to = toAddresses();
        d->cc = ccAddresses();
        d->bcc = bccAddresses();
        d->fromHeaders = false;
    }
    return *d;
}

EmailMessage EmailMessage::compact() const {
    // A built or changed message has no bytes to work its values out from.
    if (m_raw.isEmpty() || m_changed) return *this;
    EmailMessage out = *this;
    out.d.reset();
    return out;
}

EmailMessage EmailMessage::full() const {
    return d ? *this : parse(m_raw);
}

QByteArray EmailMessage::sourceBytes() const {
    return value(&Content::sourceBytes);
}

QString EmailMessage::BodyPlainText() const {
    return value(&Content::bodyPlain);
}

QString EmailMessage::BodyHTML() const {
    return value(&Content::bodyHtml);
}

QList<EmailAttachment> EmailMessage::Attachments() const {
    return value(&Content::attachments);
}

QString EmailMessage::subjectDecoded() const {
    std::shared_ptr<const Content> keep;
    const Content& c = content(keep);
    if (!c.fromHeaders) return c.subject;
    const QByteArray subject = c.header("Subject");
    return subject.isEmpty() ? QString() : decodeText(subject);
}

QList<EmailAddress> EmailMessage::addresses(QList<EmailAddress> Content::*field, const char* name) const {
    std::shared_ptr<const Content> keep;
    const Content& c = content(keep);
    return c.fromHeaders ? parseAddresses(c.header(name)) : c.*field;
}

QList<EmailAddress> EmailMessage::fromAddresses() const {
    return addresses(&Content::from, "From");
}

QList<EmailAddress> EmailMessage::toAddresses() const {
    return addresses(&Content::to, "To");
}

QList<EmailAddress> EmailMessage::ccAddresses() const {
    return addresses(&Content::cc, "Cc");
}

QList<EmailAddress> EmailMessage::bccAddresses() const {
    return addresses(&Content::bcc, "Bcc");
}

QByteArray EmailMessage::plainTextBytes() const {
    return value(&Content::plainBytes);
}

QByteArray EmailMessage::plainTextCharset() const {
    return value(&Content::plainCharset);
}

QByteArray EmailMessage::htmlBytes() const {
    return value(&Content::htmlBytes);
}

QByteArray EmailMessage::htmlCharset() const {
    return value(&Content::htmlCharset);
}

TransferEncoding EmailMessage::plainTextTransfer() const {
    return value(&Content::plainTransfer);
}

TransferEncoding EmailMessage::htmlTransfer() const {
    return value(&Content::htmlTransfer);
}

void EmailMessage::setBody(const QString& plainText) {
    edit().bodyPlain = plainText;
}

QString EmailAddress::toString() const {
    return name.isEmpty() ? address : name + QStringLiteral(" <") + address + QLatin1Char('>');
}

EmailMessage EmailMessage::parse(const QByteArray& raw) {
    EmailMessage m;
    m.m_raw = raw;
    Content& c = *m.d;
    parserOptions();

    // Mail never holds NUL bytes legally, and a NUL ends the header block or a value early; they are
    // dropped, so that a word padded with NULs still reads as the word.
    const QByteArray readable = raw.contains('\0') ? QByteArray(raw).replace('\0', QByteArray()) : raw;
    const QByteArray bounded = boundHeaderFields(readable);
    HeldValues held;
    GRef<GMimeMessage> message(construct(holdLongValues(bounded, held)));
    // A long line GMime read as something else than a field's value (body text) is given back as it is,
    // and the text read again; should GMime then read it otherwise still, nothing is held.
    if (message && releaseMisread(GMIME_OBJECT(message.get()), held)) {
        held.values.clear();
        held.runs.clear();
        message.reset(construct(holdLongValues(bounded, held)));
        if (message && releaseMisread(GMIME_OBJECT(message.get()), held)) {
            held = {};
            message.reset(construct(bounded));
        }
    }
    // No header block at all: the whole text is the body.
    if (!message) {
        held = {};
        message.reset(construct("\r\n" + bounded));
    }
    if (!message) return m;

    GMimeObject* top = GMIME_OBJECT(message.get());
    GMimeObject* body = g_mime_message_get_mime_part(message.get());
    // GMime writes some parts (the preamble, 8-bit content) with the line ends they came with.
    c.sourceBytes = putBackHeldValues(normaliseCrlf(writeObject(top), false), held);

    // The parser keeps the Content-* headers with the top part, the others with the message.
    QList<QByteArray> names, values;
    collectHeaders(top, names, values);
    if (body) collectHeaders(body, names, values);
    c.headers.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (const qsizetype k = held.indexOf(names[i]); k >= 0 && held.runs[k]) {
            c.headers.append({{}, held.values[k].toByteArray(), true});
            continue;
        }
        if (const qsizetype k = held.indexOf(values[i]); k >= 0 && !held.runs[k])
            values[i] = unfold(held.values[k]);
        c.headers.append({names[i], values[i]});
    }

    c.fromHeaders = true;

    // Depth first, in the order of the message. The parser bounds the nesting; embedded messages
    // are attachments and are not searched for bodies.
    bool havePlain = false, haveHtml = false;
    std::vector<GMimeObject*> pending;
    if (body) pending.push_back(body);
    while (!pending.empty()) {
        GMimeObject* object = pending.back();
        pending.pop_back();
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i)
                pending.push_back(g_mime_multipart_get_part(multipart, i));
            continue;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            EmailAttachment a;
            a.Name = decodedName(object);
            a.rawName = rawNameOf(object);
            a.mimeType = mimeTypeOf(object);
            if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
                a.data = putBackHeldValues(writeObject(GMIME_OBJECT(inner)), held);
            a.size = a.data.size();
            c.attachments.append(a);
            continue;
        }
        if (!GMIME_IS_PART(object)) continue;

        GMimeContentType* type = g_mime_object_get_content_type(object);
        const bool plain = type && g_mime_content_type_is_type(type, "text", "plain");
        const bool html = type && g_mime_content_type_is_type(type, "text", "html");
        const QByteArray disposition = QByteArray(g_mime_object_get_disposition(object)).toLower();
        const QString name = decodedName(object);
        const bool attached =
            disposition == "attachment" || (!name.isEmpty() && disposition != "inline") || (!plain && !html);
        if (!attached) {
            const QByteArray charset =
                QByteArray(g_mime_object_get_content_type_parameter(object, "charset"));
            if (plain && !havePlain) {
                havePlain = true;
                c.plainBytes = partContent(GMIME_PART(object));
                c.plainCharset = charset;
                c.plainTransfer = transferOf(GMIME_PART(object));
                c.bodyPlain = toText(c.plainBytes, charset);
            } else if (html && !haveHtml) {
                haveHtml = true;
                c.htmlBytes = partContent(GMIME_PART(object));
                c.htmlCharset = charset;
                c.htmlTransfer = transferOf(GMIME_PART(object));
                c.bodyHtml = toText(c.htmlBytes, charset);
            }
            continue;
        }
        EmailAttachment a;
        a.Name = name;
        a.rawName = rawNameOf(object);
        a.mimeType = mimeTypeOf(object);
        a.data = partContent(GMIME_PART(object));
        a.size = a.data.size();
        c.attachments.append(a);
    }
    return m;
}

QString EmailMessage::header(const QString& name) const {
    return QString::fromLatin1(headerBytes(name.toLatin1()));
}

QByteArray EmailMessage::headerBytes(const QByteArray& name) const {
    std::shared_ptr<const Content> keep;
    return content(keep).header(name);
}

bool EmailMessage::setSender(const QString& sender) {
    QList<EmailAddress> found;
    const bool read = addressesFrom({sender}, found) && !found.isEmpty();
    edit().from = found.mid(0, 1);
    return read;
}

bool EmailMessage::setTo(const QStringList& addresses) {
    return addressesFrom(addresses, edit().to);
}

bool EmailMessage::setCc(const QStringList& addresses) {
    return addressesFrom(addresses, edit().cc);
}

bool EmailMessage::setBcc(const QStringList& addresses) {
    return addressesFrom(addresses, edit().bcc);
}

void EmailMessage::setSubject(const QString& subject) {
    edit().subject = clean(subject);
}

bool EmailMessage::addHeader(const QString& name, const QString& value) {
    if (!isHeaderName(name) || isOwnHeader(name)) return false;
    edit().extra.append({name, clean(value)});
    return true;
}

bool EmailMessage::addAttachment(const QString& filePath, const QString& mimeType) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    EmailAttachment a;
    a.data = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    a.size = a.data.size();
    a.Name = clean(QFileInfo(filePath).fileName());
    a.filePath = filePath;
    a.mimeType = cleanMimeType(mimeType);
    edit().attachments.append(a);
    return true;
}

QByteArray EmailMessage::toSmtpData() const {
    parserOptions();
    std::shared_ptr<const Content> keep;
    const Content& c = content(keep);
    if (m_date.isNull()) m_date = QDateTime::currentDateTime();
    const QString sender = envelopeSender();
    if (m_messageId.isEmpty()) {
        GChars id(g_mime_utils_generate_message_id(messageIdDomain(sender).constData()));
        m_messageId = QByteArray(id.get());
    }

    GRef<GMimeMessage> message(g_mime_message_new(FALSE));
    const auto add = [&](GMimeAddressType type, const QList<EmailAddress>& list) {
        for (const EmailAddress& a : list)
            g_mime_message_add_mailbox(message.get(), type, a.name.toUtf8().constData(),
                                       a.address.toUtf8().constData());
    };
    add(GMIME_ADDRESS_TYPE_FROM, fromAddresses());
    add(GMIME_ADDRESS_TYPE_TO, toAddresses());
    add(GMIME_ADDRESS_TYPE_CC, ccAddresses());
    // Bcc recipients are envelope recipients only.
    if (const QString subject = subjectDecoded(); !subject.isEmpty())
        g_mime_message_set_subject(message.get(), subject.toUtf8().constData(), "utf-8");

    GDateTime* date = g_date_time_new_from_unix_local(m_date.toSecsSinceEpoch());
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    g_mime_message_set_message_id(message.get(), m_messageId.constData());
    for (const auto& [name, value] : c.extra)
        g_mime_object_append_header(GMIME_OBJECT(message.get()), name.toUtf8().constData(),
                                    value.toUtf8().constData(), "utf-8");

    GRef<GMimeObject> text(textPart(c.bodyPlain));
    if (c.attachments.isEmpty()) {
        g_mime_message_set_mime_part(message.get(), text.get());
    } else {
        GRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), text.get());
        for (const EmailAttachment& a : c.attachments) {
            GRef<GMimeObject> part(attachmentPart(a));
            g_mime_multipart_add(mixed.get(), part.get());
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    QByteArray data = normaliseCrlf(writeObject(GMIME_OBJECT(message.get())), true);
    if (!data.endsWith("\r\n")) data += "\r\n";
    return data;
}

QString EmailMessage::envelopeSender() const {
    const QList<EmailAddress> from = fromAddresses();
    return from.isEmpty() ? QString() : from.first().address;
}

QStringList EmailMessage::envelopeRecipients() const {
    QStringList out;
    for (const QList<EmailAddress>& list : {toAddresses(), ccAddresses(), bccAddresses()})
        for (const EmailAddress& a : list)
            if (!out.contains(a.address, Qt::CaseInsensitive)) out.append(a.address);
    return out;
}

} // namespace qm::platform
