#include "platform/write_left_words.h"

namespace tavrin::platform {

int32_t FileFateOf(const AtomicWriteNote& note) {
    const AtomicWriteSeen seen = ReadWriteNote(note);
    const bool noneBefore = seen.before == AtomicBefore_Missing;
    if (seen.step == AtomicStep_Kept) return noneBefore ? FileFate_New : FileFate_Replaced;
    if (seen.step == AtomicStep_Replaced) return noneBefore ? FileFate_NewUnconfirmed : FileFate_ReplacedUnconfirmed;
    if (seen.step == AtomicStep_Renaming) return FileFate_CannotTell;
    if (seen.before == AtomicBefore_Stood) return FileFate_Stands;
    return noneBefore ? FileFate_NoneBefore : FileFate_NotWrittenOver;
}

std::string FileFateWords(const std::string& file, int32_t fate) {
    switch (fate) {
    case FileFate_Stands: return " The " + file + " as it was before stands.";
    case FileFate_NoneBefore: return " There was no " + file + " there before.";
    case FileFate_CannotTell:
        return " Whether the " + file + " holds the new one or the one before cannot be told: its rename had not come back.";
    case FileFate_ReplacedUnconfirmed:
        return " The " + file + " was replaced with the new one, but the disk had not confirmed it keeps it.";
    case FileFate_Replaced: return " The " + file + " was replaced with the new one.";
    case FileFate_NewUnconfirmed:
        return " The new " + file + " is in place, where there was none before, but the disk had not confirmed it keeps it.";
    case FileFate_New: return " The new " + file + " is in place, where there was none before.";
    default: return " The " + file + " was not written over.";
    }
}

std::string FilesFateWords(const std::vector<std::pair<const char*, int32_t>>& files) {
    bool alike = true;
    for (const auto& [file, fate] : files) alike = alike && fate == files.front().second;
    const int32_t fate = files.front().second;
    if (files.size() > 1 && alike && fate == FileFate_Stands) return " The files as they were before stand.";
    if (files.size() > 1 && alike && fate == FileFate_NoneBefore)
        return files.size() == 2 ? " Neither file was there before." : " None of the files was there before.";
    if (files.size() > 1 && alike && fate == FileFate_Replaced) return " The files were replaced with the new ones.";
    std::string said;
    for (const auto& [file, each] : files) said += FileFateWords(file, each);
    return said;
}

std::string WriteLeftSentence(const std::string& what, const AtomicWriteNote& note, const std::string& passed) {
    const int32_t fate = FileFateOf(note);
    if (FileFateKept(fate)) return what + " was written." + FileFateWords("file", fate);
    // Nothing of the file was made yet (a PDF's browser still printing): the disk is not what it waited for.
    if (ReadWriteNote(note).step == AtomicStep_NotBegun)
        return what + " was not written: it was still being made after " + passed + "." + FileFateWords("file", fate);
    return what + " may not be kept: the disk had not finished writing it after " + passed + "." +
           FileFateWords("file", fate);
}

}  // namespace tavrin::platform
