// A server's answer to RETR or TOP, as the fetch hands it to the message reader, then every value
// the fetch takes from the message.
#include "FuzzCommun.h"

#include "platform/EmailMessage.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qm::fuzz::initialiser(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qm::platform::EmailMessage;
    const EmailMessage m = EmailMessage::parse(qm::fuzz::octets(data, size));
    for (const char* nom : {"Subject", "From", "To", "Cc", "Date", "Message-ID", "Content-Type"})
        (void)m.header(QString::fromLatin1(nom));
    (void)m.subjectDecoded();
    for (const auto& liste : {m.fromAddresses(), m.toAddresses(), m.ccAddresses(), m.bccAddresses()})
        for (const qm::platform::EmailAddress& a : liste)
            (void)a.toString();
    // A message read back as it would be built for sending again (a reply or a forward).
    EmailMessage copie = m;
    copie.setSender(m.From());
    copie.setTo({m.To()});
    copie.setSubject(m.subjectDecoded());
    (void)copie.toSmtpData();
    qm::fuzz::oublierTrace();
    return 0;
}
