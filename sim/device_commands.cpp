/*
 * Answers the device words of one connection, with a three-word unlock sequence in front of them.
 * Answer checks the fault injections for the word first, then the unlock words. Until the mode is
 * Open, every other word gets 503. Words in the open mode act on the simulated device, and u_soft
 * may ask for a restart once the reply has gone out.
 */
#include "sim/device_commands.h"

namespace vxsim {

namespace {

constexpr const char* kFirstWord = "g_lqlxj";
constexpr const char* kSecondWord = "c_tarvo";
constexpr const char* kThirdWord = "f_QIGSX";

bool IsUnlockingWord(const QByteArray& word) {
    return word == kFirstWord || word == kSecondWord || word == kThirdWord;
}

} // namespace

DeviceAnswer DeviceCommands::Answer(const QByteArray& word) {
    const QString name = QString::fromLatin1(word);
    // Faults come before everything else, so a faulted word is silent or cut short even when it is
    // an unlock word.
    if (faults_.HasWord(Fault::Silent, name))
        return {FtpReply::None()};
    if (faults_.HasWord(Fault::ShortReply, name))
        return {FtpReply::Raw("2\r\n")};
    if (IsUnlockingWord(word))
        return {AnswerUnlocking(word)};
    // Until the third word opens the mode, every other word gets 503, whether it is known or not.
    if (mode_ != CommandMode::Open)
        return {FtpReply::Line(503, "Update command mode is not open.")};
    bool restart = false;
    FtpReply reply = AnswerInCommandMode(word, &restart);
    return {reply, restart};
}

FtpReply DeviceCommands::AnswerUnlocking(const QByteArray& word) {
    // A word repeated at once keeps the progress (the updater sends every word twice); a word out
    // of order closes the mode again. Once open, the mode stays open on this connection.
    if (mode_ != CommandMode::Open) {
        // The first word starts the sequence, unless unlocking is refused, and a repeat of it
        // stays AfterFirstWord. The second word advances only from a started state, and a repeat
        // of it stays AfterSecondWord. The third word opens only from AfterSecondWord. For
        // example, first, first, second, second, third gives Open.
        if (word == kFirstWord)
            mode_ = faults_.Has(Fault::RefuseUnlock) ? CommandMode::Closed : CommandMode::AfterFirstWord;
        else if (word == kSecondWord)
            mode_ = mode_ == CommandMode::Closed ? CommandMode::Closed : CommandMode::AfterSecondWord;
        else
            mode_ = mode_ == CommandMode::AfterSecondWord ? CommandMode::Open : CommandMode::Closed;
    }
    if (word == kFirstWord) {
        return faults_.Has(Fault::RefuseUnlock) ? FtpReply::Line(500, "Command refused.")
                                                : FtpReply::Line(200, "Command okay.");
    }
    // The second word is answered 500 unless the AcceptCtarvo fault is set, even though it still
    // advances the sequence.
    if (word == kSecondWord) {
        return faults_.Has(Fault::AcceptCtarvo) ? FtpReply::Line(200, "Command okay.")
                                                : FtpReply::Line(500, "Command not understood.");
    }
    return FtpReply::Line(200, mode_ == CommandMode::Open ? "Update command mode open." : "Command okay.");
}

FtpReply DeviceCommands::AnswerInCommandMode(const QByteArray& word, bool* restart) {
    if (word == "r_inf")
        return FtpReply::Lines(123, {device_.ReportedIdentity(), "End of information."});
    if (const Category* category = CategoryForSelectWord(QString::fromLatin1(word))) {
        device_.Select(*category);
        return FtpReply::Line(200, QByteArray(category->name) + " selected.");
    }
    if (word == "u_soft") {
        // A refused apply gets 550 with the device's reason. The restart flag is set only for an
        // applied update, as the device reports it.
        const ApplyOutcome outcome = device_.ApplyStored();
        if (!outcome.applied)
            return FtpReply::Line(550, "Not applied: " + outcome.reason.toLatin1());
        *restart = outcome.restart;
        return FtpReply::Line(200, outcome.restart ? "Firmware applied, restarting." : "Update applied.");
    }
    // These words are answered 200 and change nothing on the device.
    if (word == "w_V410UP" || word == "w_lang 0" || word == "w_stupall")
        return FtpReply::Line(200, "Command okay.");
    return FtpReply::Line(500, "Unknown device command.");
}

} // namespace vxsim
