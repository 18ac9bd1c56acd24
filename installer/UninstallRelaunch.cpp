/*
 * Hands an uninstallation to a temporary copy of the installer. RelaunchForUninstall makes a
 * private folder, has CopyWholeFile fill it with the settings file and the program, then releases
 * the instance lock and starts the copy. Nothing is released or started until both files are
 * there, so after a failure the running installer can go on.
 */
#include "installer/UninstallRelaunch.h"

#include <vector>

#include "base/ExecLog.h"
#include "base/File.h"
#include "installer/SetupPath.h"
#include "installer/SetupText.h"
#include "platform/DialogToolkit.h"
#include "platform/FileMode.h"
#include "platform/FileSystem.h"
#include "platform/SystemFolders.h"

bool CopyWholeFile(const std::string& source, const std::string& destination)
{
    AddExecLog("CopyWholeFile");
    CFile in;
    CFile out;
    if (!in.Open(source.c_str(), platform::Access::Read, platform::Disposition::OpenExisting)) return false;
    int64_t size = in.Size();
    // The size is tested before the destination is opened, because CreateAlways would empty a file
    // already there.
    if (size < 0 || !out.Open(destination.c_str(), platform::Access::Write, platform::Disposition::CreateAlways))
        return false;
    std::vector<uint8_t> buffer(1 << 20);
    bool ok = true;
    for (int64_t left = size; left > 0 && ok;) {
        // A file of 2.5 MiB goes as 1, 1 and 0.5 MiB; an empty one skips the loop and gives an
        // empty copy. The comparison is in 64 bits, before narrowing.
        uint32_t n = static_cast<uint32_t>(left < static_cast<int64_t>(buffer.size()) ? left : buffer.size());
        ok = in.Read(buffer.data(), n) == n && out.Write(buffer.data(), n) == n;
        left -= n;
    }
    out.Close();
    if (!ok) {
        platform::RemoveFile(destination);
        return false;
    }
    if (platform::IsExecutableFile(source)) platform::MakeExecutable(destination);
    return true;
}

bool RelaunchForUninstall(SetupContext& context, platform::DialogWindow* owner)
{
    AddExecLog("RelaunchForUninstall");
    // A folder of our own, not a fixed name in the shared temporary folder that someone else could
    // have put a program under.
    const std::string prefix = setup_path::BaseNameOf(context.programFile) + "-";
    std::optional<std::string> native = platform::MakePrivateTempFolder(prefix.empty() ? "setup-" : prefix);
    std::optional<std::string> temp = native ? platform::EnginePath(*native) : std::nullopt;
    bool ok = temp.has_value() && !temp->empty();
    std::string folder;
    if (ok) {
        folder = *temp;
        setup_path::AddBackslash(folder);
        ok = CopyWholeFile(context.IniPath(), folder + context.iniFile) &&
             CopyWholeFile(context.programFolder + context.programFile, folder + context.programFile);
    }
    if (!ok) {
        context.toolkit->MessageBox(owner, kTextRelaunchFailed, kTextError, platform::BoxIcon::Error,
                                    platform::BoxButtons::Ok);
        return false;
    }
    // The copy is an installer too and would exit on finding the lock held, so the lock goes
    // before the start.
    context.ReleaseInstance();
    context.toolkit->StartProgram({folder + context.programFile, {"-d"}, folder, true});
    return true;
}
