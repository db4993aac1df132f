#pragma once
// An e-mail message, read from the text a server returned (often only the header and the first body
// lines) or built for sending. MIME work is done by GMime; this class holds plain Qt values only, so
// it copies freely and outlives every GMime object.
//
// Raw texts (RawSource, Source, Subject, header values, raw attachment names) keep every byte: each
// byte is one character (Latin-1), so toLatin1() gives the bytes back. Decoded texts are Unicode, a
// surrogate that is not half of a pair replaced by U+FFFD.
// A parsed message may be kept as its bytes alone (compact): each value is then worked out again from
// them when asked, the same as parse gave it. A list of thousands of messages holds each one once.
// Not thread-safe: use it on the interface thread only.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace qm::platform {

struct EmailAddress {
    QString name;    // display name, decoded; may be empty
    QString address; // addr-spec
    // "name <address>", or the bare address when there is no name.
    QString toString() const;
    bool operator==(const EmailAddress&) const = default;
};

struct EmailAttachment {
    QString Name;     // file name, RFC 2231 and RFC 2047 forms decoded
    QString rawName;  // the name's parameter value as written in the header (parsed messages only)
    QString mimeType; // "type/subtype", lower case
    QByteArray data;  // content, transfer encoding undone (of a cut message: what arrived)
    qint64 size = 0;  // data.size()
    QString filePath; // the file it was loaded from (built messages only)
};

// The transfer encoding a body part declares for itself; Identity for none, 7bit, 8bit, binary and
// any other.
enum class TransferEncoding { Identity, QuotedPrintable, Base64 };

// What a Message-ID value names when it reads as one message id, "<left@right>" with both sides
// non-empty, comments and folding set aside (the old forms with comments between the words too): the id
// without its brackets ("<a@b> (x)" names "a@b"). Empty for anything else ("<>", "<> (none)", "(x", "a@b",
// "<a@b> <c@d>") and for a value over kIdMessageMax bytes.
constexpr qsizetype kIdMessageMax = 16 * 1024;
QByteArray idNomme(const QByteArray& valeur);

class EmailMessage {
public:
    // --- reading ---

    // Never fails: what cannot be read stays empty. A cut text (POP3 TOP) gives what it holds.
    // Two shapes no real mail has would exhaust the stack inside GMime, so they are read differently
    // (in header values and Source too; RawSource keeps the text as received): an address field (From,
    // To, Cc, Reply-To, Resent-*, ...) that opens more than 64 groups or nests comments deeper is
    // flattened, its ':' and parentheses read as blanks; an encoded word or an RFC 2231 parameter with
    // a charset name over 100 characters is plain text.
    // Time is linear in the text's size: a value of the message's own header longer than any real one
    // (over 16 KB, Content-* fields aside) is held apart while GMime reads the rest, and reads the same.
    static EmailMessage parse(const QByteArray& raw);

    EmailMessage();
    EmailMessage(const EmailMessage&);
    EmailMessage(EmailMessage&&) noexcept;
    EmailMessage& operator=(const EmailMessage&);
    EmailMessage& operator=(EmailMessage&&) noexcept;
    ~EmailMessage();

    // A parsed message that keeps only its bytes: every reading below gives the same value as on this
    // one, worked out again from the bytes at each call. Meant for messages kept long and read seldom;
    // a caller that reads many values of one calls full() first. A built message, or one changed since
    // it was parsed, comes back whole.
    EmailMessage compact() const;
    // The message with every value held (of a compact one: parsed again from its bytes).
    EmailMessage full() const;

    // The bytes exactly as received (empty for a built message).
    const QByteArray& rawBytes() const { return m_raw; }
    // The same text, one character per byte.
    QString RawSource() const { return QString::fromLatin1(m_raw); }
    // The message as GMime writes it back (header lines and body), CR LF line ends.
    QByteArray sourceBytes() const;
    QString Source() const { return QString::fromLatin1(sourceBytes()); }
    // First text/plain part that is not an attachment, decoded to text; of a built message, its body.
    QString BodyPlainText() const;
    // First text/html part that is not an attachment, decoded to text.
    QString BodyHTML() const;
    // Of a built message: the files attached.
    QList<EmailAttachment> Attachments() const;

    // Raw value of a parsed message's first header of that name (any letter case), unfolded: each
    // line end with the blank or TAB after it becomes one blank, and the blanks in front are dropped.
    // Encoded words are left as they are. Empty when the header is missing.
    QString header(const QString& name) const;
    // The same value as bytes (one per character of header()), for comparing values without making texts
    // of them.
    QByteArray headerBytes(const QByteArray& name) const;
    QString Subject() const { return header(QStringLiteral("Subject")); }
    // The subject with its encoded words decoded (a built message: the subject it was given).
    QString subjectDecoded() const;
    QString From() const { return header(QStringLiteral("From")); }
    QString To() const { return header(QStringLiteral("To")); }
    QString Cc() const { return header(QStringLiteral("Cc")); }
    QString Date() const { return header(QStringLiteral("Date")); }

    // Mailboxes of From, To, Cc and Bcc (group members included), for parsed and built messages.
    QList<EmailAddress> fromAddresses() const;
    QList<EmailAddress> toAddresses() const;
    QList<EmailAddress> ccAddresses() const;
    QList<EmailAddress> bccAddresses() const;

    // The two body parts with only the transfer encoding undone, and their declared charset as
    // written, for callers that decode the text themselves.
    QByteArray plainTextBytes() const;
    QByteArray plainTextCharset() const;
    QByteArray htmlBytes() const;
    QByteArray htmlCharset() const;
    // The transfer encoding each of the two parts declares (what the bytes above had undone).
    TransferEncoding plainTextTransfer() const;
    TransferEncoding htmlTransfer() const;

    // --- building ---
    // Each address is "Name <addr>" or "addr"; an entry may hold several, separated by commas.
    // Line ends in every value are dropped, so no value can start a header of its own. An entry
    // past the bounds above is read as when parsing.

    // False when the text holds no readable address (the sender is then cleared).
    bool setSender(const QString& sender);
    // False when an entry holds no readable address; the readable ones are kept.
    bool setTo(const QStringList& addresses);
    bool setCc(const QStringList& addresses);
    bool setBcc(const QStringList& addresses);
    void setSubject(const QString& subject);
    void setBody(const QString& plainText);
    // Refused (false) for a name that is not a header name, and for the headers the message writes
    // itself (From, To, Cc, Bcc, Subject, Date, Message-ID, MIME-Version, Content-*).
    bool addHeader(const QString& name, const QString& value);
    // Reads the file now; false (and nothing attached) when it cannot be read. A MIME type that is
    // not "type/subtype" becomes application/octet-stream.
    bool addAttachment(const QString& filePath, const QString& mimeType);

    // The message for SMTP DATA: CR LF line ends, no Bcc header, RFC 2047 for non-ASCII header
    // text, a Date and a Message-ID made on the first call and kept for the next ones. The data is
    // not dot-stuffed: that belongs to the SMTP transfer.
    QByteArray toSmtpData() const;
    // The sender's address, for MAIL FROM.
    QString envelopeSender() const;
    // To, Cc then Bcc addresses, each once, for RCPT TO.
    QStringList envelopeRecipients() const;

private:
    struct Content;
    // What parse works out, or what building set. Shared by copies until one of them is changed.
    // Null in a compact message, whose values come from the bytes.
    std::shared_ptr<Content> d;
    QByteArray m_raw;
    bool m_changed = false;         // built on, or changed since parse: the bytes no longer tell its values
    mutable QByteArray m_messageId; // made on the first toSmtpData()
    mutable QDateTime m_date;

    // The content: held, or parsed again into keep.
    const Content& content(std::shared_ptr<const Content>& keep) const;
    // One value of the content.
    template <typename T> T value(T Content::*field) const;
    // One address list: held, or read from its header.
    QList<EmailAddress> addresses(QList<EmailAddress> Content::*field, const char* name) const;
    // The content for building, no longer shared with a copy.
    Content& edit();
};

} // namespace qm::platform
