// The settings file reader on arbitrary bytes: a file is either refused with
// its defect or read so that writing it gives back the same bytes; its values
// are either refused by the range check, with a text for every language, or
// turn into writes that fit the requests and the memory map. lmtctl's words
// for a file (show-settings, diff-settings) take any file that reads.
#include <core/SettingsFile.h>
#include <core/SettingsFileCheck.h>
#include <ctl/CtlSettingsCommands.h>

#include <Language.h>
#include <MemoryMap.h>

#include <cstdlib>

namespace {
using namespace lmt;
using namespace lmt::client;

void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Most inputs get the header, so that the values behind it are reached.
    if (size > 0 && data[0] < 0xC0)
        bytes = QByteArray(SettingsFileHeader, SettingsFileHeaderSize) + bytes.mid(1);
    SettingsFileDefect defect = SettingsFileDefect::None;
    const auto file = ParseSettingsFile(bytes, &defect);
    Check(file.has_value() == (defect == SettingsFileDefect::None));
    if (!file)
        return 0;
    Check(file->ToBytes() == bytes);
    if (const auto fault = CheckSettingsFile(*file)) {
        for (int language = English; language <= German; ++language)
            Check(!SettingsFileFaultText(*file, *fault, language).isEmpty());
    } else {
        for (const MemoryBlock& w : SettingsFileWrites(*file)) {
            Check(w.Count() >= 1 && w.Count() <= 11);
            Check(w.address >= 0 && w.address + w.Count() <= mem::AreaSize(w.area));
        }
    }
    Check(!ctl::ShowSettingsLines(*file).isEmpty());
    Check(ctl::DiffSettingsLines(*file, *file).isEmpty());
    ctl::DiffSettingsLines(*file, SettingsFile{});
    return 0;
}
