// Copies of custom model files into the "models" folder beside a saved scenario. Every scenario of a
// folder shares that one "models" folder, so a copy is named from its content: two scenarios whose
// models have the same file name but different bytes get two files, and a file once written there is
// never replaced by other bytes. Names read "<source stem>-<16 hex digits of the content's 64-bit
// FNV-1a hash><extension>", the stem without a leading "-" or "." ("model" when nothing is left), so
// no copy's name starts as an option or a hidden file's does. Files already in the folder (also those of older saves, named plainly)
// are used as they are.
#pragma once
#include <filesystem>
#include <string>

namespace tavrin::files {

enum ModelCopyResult {
    ModelCopyResult_Ready = 0,            // `name` is the model's file in the models folder
    ModelCopyResult_SourceUnreadable = 1, // the source is missing or not a readable regular file; `reason` says why
    ModelCopyResult_Failed = 2,           // the copy could not be written; `reason` says why
    ModelCopyResult_NotAModel = 3,        // the source is no model the Composer would take; `reason` says why
};

// Puts the model at `source` into `modelsFolder` (created when missing), atomically, and gives its
// file name there. Only a model is copied: the file must pass the check the Composer's model chooser
// makes (read as a model by its reader, within the model limit), and is never taken from /proc, /sys
// or /dev. A scenario file from someone else may name any file as a model (another user's key file,
// /proc/self/environ), and a save must not carry it along.
// The path is opened once: the descriptor is checked (a regular file of no file system the kernel
// makes up), its bytes are read once within the limit, the model check runs on those bytes and
// exactly those bytes are written (a temporary file, then a rename). A link swapped to another file
// after the open changes nothing of what is checked or copied.
// A ".vqmodel" manifest is copied with its parts, each read once in the same way; the copy names the
// copied parts (all in the models folder). Each part's kind is checked before it is read (a binary STL
// by its name, and by its header against its size), and reading stops at the first part that would
// take the parts past what one model may hold (8 million vertices, 512 MB): a manifest naming thirty
// large files that are no models reads a header at most. When a part cannot be read or is no model,
// nothing is copied and `reason` names the part and says why. A copy refused after it began writing
// (a full disk) takes away what it wrote, so nothing of the model is left in the models folder.
ModelCopyResult CopyModelIntoFolder(const std::filesystem::path& source, const std::filesystem::path& modelsFolder,
                                    std::string& name, std::string& reason);

// The name a model of these bytes gets (tests).
std::string ContentModelName(const std::filesystem::path& source, uint64_t contentHash);

}  // namespace tavrin::files
