#include "memos/ScratchMemo.h"

#include "memos/MemoLibrary.h"
#include "memos/MemoNaming.h"
#include "memos/MemoRecorder.h"
#include "memos/MemoStore.h"
#include "memos/SavePrompt.h"
#include "platform/audio/AVAudioPlayer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ondaline {

namespace {

// What a player could play of the file: its duration in seconds, 0 when it holds no audio.
double playableSeconds(const char* path) {
    Ref<NSData> bytes = NSData::dataWithContentsOfFile(path);
    if (!bytes || bytes->length() == 0) return 0;
    Ref<AVAudioPlayer> probe = AVAudioPlayer::initWithData(bytes, nullptr);
    return probe ? probe->duration() : 0;
}

bool holdsPlayableAudio(const char* path) {
    return playableSeconds(path) > 0;
}

} // namespace

std::string cutShortMessage(const NSError* cut) {
    if (!cut) return {};
    const int error = cut->underlyingErrno();
    const std::string why = error == ENOSPC || error == EDQUOT ? "the disk filled"
                            : error == EROFS
                                ? "the disk turned read-only"
                                : "the disk failed (" + std::string(std::strerror(error)) + ")";
    const auto seconds = static_cast<long>(playableSeconds(kScratchMemoPath));
    char recorded[32];
    std::snprintf(recorded, sizeof recorded, "%ld:%02ld", seconds / 60, seconds % 60);
    return why + ": recorded " + recorded;
}

bool keepInterruptedMemo() {
    NSFileManager* files = NSFileManager::defaultManager();
    if (savePromptShown() || !files->fileExistsAtPath(kScratchMemoPath)) return true;
    if (!holdsPlayableAudio(kScratchMemoPath)) return true; // nothing in it to lose
    std::vector<std::string> names = rowTitles();
    for (const Ref<NSString>& listed : listMemoNames())
        names.push_back(listed->string());
    Ref<NSString> name = make<NSString>(freeNumberName(names));
    Ref<NSError> error;
    if (!files->moveItemAtPath(kScratchMemoPath, memoPath(name), &error)) {
        NSLog("Could not keep the interrupted memo: %@", error.get());
        // The new memo would record over it, so none starts; the caption says why.
        NSLog("Could not start the memo: the interrupted memo cannot be kept: %@",
              make<NSString>(reasonOf(error)));
        return false;
    }
    NSLog("Kept interrupted memo as %@", name);
    listKeptMemo(name);
    return true;
}

bool saveScratchMemoAs(const NSString* name, Ref<NSError>* error) {
    return NSFileManager::defaultManager()->moveItemAtPath(kScratchMemoPath, memoPath(name), error);
}

void discardScratchMemo() {
    (void)NSFileManager::defaultManager()->removeItemAtPath(kScratchMemoPath, nullptr);
}

} // namespace ondaline
