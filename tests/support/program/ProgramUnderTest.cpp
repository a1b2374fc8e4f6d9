/*
 * Runs the built program as a separate process for end-to-end tests and watches it from outside.
 * ProgramScratch prepares a home and a scratch var, optionally seeded with settings. ProgramRun
 * wraps the program in unshare and a shell script, so the run sees that scratch var as /var,
 * optionally inside the namespace a PrivateMounts holds, and starts it with a minimal environment
 * on a VirtualDisplay. XProbe opens the same display to find, grab and poke windows or to act as
 * tray manager, and FileWriteCounter counts finished writes of one file. Timed waits go through
 * pause.
 */
#include "tests/support/program/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <climits>
#include <csignal>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment: it is handed to children when spawn gets no env, and start scans
// it for sanitizer settings.
extern char** environ;

namespace z9test
{

namespace
{
    /** Lets time pass: the message loop runs when this is the message thread. */
    void pause (int ms)
    {
        // Running the dispatch loop instead of sleeping keeps messages posted to the message
        // thread flowing while a test waits there.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (ms);
        else
            juce::Thread::sleep (ms);
    }

    // Used only for deadlines: each wait below compares now() with now() plus its timeout.
    double now()   { return juce::Time::getMillisecondCounterHiRes(); }

    /** Runs argv with envp (null: this process's environment); stdout and
        stderr go to outputFile (null: /dev/null). */
    pid_t spawn (const juce::StringArray& args, const juce::StringArray* env, const char* outputFile,
                 const std::vector<int>& closeInChild = {})
    {
        // The std::string copies own the bytes that argv and envp point into, so they must outlive
        // posix_spawnp. Each string vector is filled completely before any pointer is taken,
        // because a later push_back could move the strings.
        std::vector<std::string> argStrings, envStrings;
        std::vector<char*> argv, envp;

        for (auto& a : args)
            argStrings.push_back (a.toStdString());

        for (auto& s : argStrings)
            argv.push_back (s.data());

        // Both arrays end in a null pointer, as exec-style calls require.
        argv.push_back (nullptr);

        if (env != nullptr)
        {
            for (auto& e : *env)
                envStrings.push_back (e.toStdString());

            for (auto& s : envStrings)
                envp.push_back (s.data());

            envp.push_back (nullptr);
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // stdin reads /dev/null, so the child never waits on the test's terminal. Output is
        // appended, so runs sharing one log file add to it instead of overwriting it.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, outputFile != nullptr ? outputFile : "/dev/null",
                                          O_WRONLY | O_CREAT | O_APPEND, 0644);
        // stderr becomes a copy of the new stdout, so both streams go to one file in order of
        // writing.
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        // The listed descriptors are closed only in the child. VirtualDisplay uses this so the
        // server does not keep the pipe's read end.
        for (auto fd : closeInChild)
            posix_spawn_file_actions_addclose (&actions, fd);

        // The signals a quit comes by start at their defaults, as from a
        // terminal, whatever this process does with them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults;
        sigemptyset (&defaults);

        for (auto s : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
            sigaddset (&defaults, s);

        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setsigdefault (&attributes, &defaults);

        pid_t pid = -1;
        // posix_spawnp searches PATH for argv[0], so args can name tools such as unshare or
        // nsenter. It returns an error number instead of setting errno, and any non-zero result
        // gives -1.
        const auto result = posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(),
                                          env != nullptr ? envp.data() : environ);
        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        return result == 0 ? pid : -1;
    }

    // Polls waitpid with WNOHANG every 5 ms instead of blocking, so a timeout is possible and
    // pause keeps the message loop running. exitCode follows the shell convention: a normal exit
    // gives its status, and a death by signal gives 128 plus the signal, e.g. SIGKILL (9) gives
    // 137. A timeout leaves exitCode untouched and the child not reaped.
    bool waitForPid (pid_t pid, int timeoutMs, int& exitCode)
    {
        const auto end = now() + timeoutMs;

        for (;;)
        {
            int status = 0;
            const auto r = waitpid (pid, &status, WNOHANG);

            if (r == pid)
            {
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status)
                                              : 128 + (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
                return true;
            }

            // r < 0 covers a pid that is not a child or was already reaped; such a pid counts as
            // not ended.
            if (r < 0 || now() > end)
                return false;

            pause (5);
        }
    }

    // The script that isolates a run: a scratch /var in a mount namespace of
    // its own, holding the real /var's folders but for tmp (the framework's
    // lock files) and VorlixSound (the program's settings for all users).
    const char* isolationScript = R"SH(
set -e
v="$1"; shift
# The folders to make, in the function's own arguments: one mkdir for all of
# them, then one bind mount each.
prepare() {
    set -- "$v/tmp"
    for d in /var/*; do
        n="${d##*/}"
        case "$n" in tmp|VorlixSound) continue ;; esac
        if [ -L "$d" ]; then
            [ -L "$v/$n" ] || ln -s "$(readlink "$d")" "$v/$n"
        elif [ -d "$d" ]; then
            set -- "$@" "$v/$n"
        fi
    done
    mkdir -p -- "$@"
    shift
    for f; do mount --bind "/var/${f##*/}" "$f"; done
}
prepare
mount --rbind "$v" /var
exec "$@"
)SH";

    // Builds the prefix that makes a command run in a new mount namespace under the isolation
    // script. Without root, --map-root-user makes the caller root inside a new user namespace, so
    // the script may bind-mount. The script binds each real folder of /var into the scratch
    // folder, recreates symbolic links there, and creates tmp empty. It keeps whatever the scratch
    // already holds for the skipped settings folder, binds the scratch over /var and then execs
    // the command.
    juce::StringArray isolationPrefix (const juce::File& scratchVar)
    {
        juce::StringArray args { "unshare", "--mount" };

        if (getuid() != 0)
            args.add ("--map-root-user");

        // The lone "sh" becomes the script's $0, so the scratch path arrives as $1 and the command
        // that follows as the rest of $@.
        args.addArray ({ "sh", "-c", isolationScript, "sh", scratchVar.getFullPathName() });
        return args;
    }

    // Returning 0 drops the error. A window can vanish between being listed and being read, and
    // Xlib's default handler would then end the test process.
    int ignoreXErrors (Display*, XErrorEvent*)   { return 0; }

    struct ScopedXErrorsIgnored
    {
        explicit ScopedXErrorsIgnored (Display* d) : display (d), previous (XSetErrorHandler (ignoreXErrors)) {}
        // XSync runs first, so errors from requests made inside the scope arrive while
        // ignoreXErrors is still installed.
        ~ScopedXErrorsIgnored()   { XSync (display, False); XSetErrorHandler (previous); }

        Display* display;
        XErrorHandler previous;
    };
}

//==============================================================================
bool canIsolateProgramRuns()
{
    // Checked once per process and cached in a function-local static. It tries what a run needs,
    // bind-mounting a fresh temp folder onto itself in a new mount namespace, and reports success
    // only if that exits with 0 within 10 s.
    static const bool possible = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("z9probe", "", false);
        folder.createDirectory();
        // What a run needs of the machine: a mount namespace of its own, in
        // which this process may bind-mount.
        juce::StringArray args { "unshare", "--mount" };

        if (getuid() != 0)
            args.add ("--map-root-user");

        args.addArray ({ "mount", "--bind", folder.getFullPathName(), folder.getFullPathName() });

        const auto pid = spawn (args, nullptr, nullptr);
        int code = -1;
        const auto ok = pid > 0 && waitForPid (pid, 10000, code) && code == 0;
        folder.deleteRecursively();
        return ok;
    }();

    return possible;
}

// Z9_PROGRAM_FILE is a macro, so the path is fixed when the tests are compiled.
juce::File getProgramFile()
{
    return juce::File (Z9_PROGRAM_FILE);
}

juce::File getOneModelSettingsFile (bool toRewrite)
{
    // Written once per build by tests/support/tools/OneModelSettings.cpp.
    return juce::File (toRewrite ? Z9_ONE_MODEL_SETTINGS_TO_REWRITE : Z9_ONE_MODEL_SETTINGS);
}

// Lays out folder/bin with the program and a resources folder beside it. Any failed step returns a
// default File.
juce::File installProgramCopy (const juce::File& folder)
{
    // The program finds its resources beside its own file, the link-free path
    // of the running executable: the copy must be a real file.
    const auto built = getProgramFile();
    const auto bin = folder.getChildFile ("bin");
    const auto copy = bin.getChildFile (built.getFileName());

    if (! bin.createDirectory() || ! built.copyFileTo (copy) || ! copy.setExecutePermission (true)
         || ! built.getSiblingFile ("resources").copyDirectoryTo (bin.getChildFile ("resources")))
        return {};

    return copy;
}

//==============================================================================
VirtualDisplay::VirtualDisplay (int width, int height)
{
    // The server is told to write its display number to the pipe once it is ready. Digits are read
    // until a newline, end of file or 10 s: "1\n" gives name ":1". If nothing arrives, name stays
    // unset.
    int fds[2];

    if (pipe (fds) != 0)
        return;

    // No reset when the last client goes: a client that connects during a
    // reset (the program after the test's probe, or the other way round) is
    // dropped.
    const juce::StringArray args { "Xvfb", "-displayfd", juce::String (fds[1]),
                                   "-screen", "0", juce::String (width) + "x" + juce::String (height) + "x24",
                                   "-nolisten", "tcp", "-noreset" };
    pid = spawn (args, nullptr, nullptr, { fds[0] });
    // The parent closes its copy of the write end, so read sees end of file if the server dies
    // before writing.
    close (fds[1]);

    std::string number;
    const auto end = now() + 10000;

    while (pid > 0 && now() < end)
    {
        pollfd p { fds[0], POLLIN, 0 };

        // poll waits at most 100 ms, so the deadline is still checked when nothing is written.
        if (poll (&p, 1, 100) > 0)
        {
            char c = 0;

            if (read (fds[0], &c, 1) != 1 || c == '\n')
                break;

            number += c;
        }
    }

    close (fds[0]);

    if (! number.empty())
        name = ":" + juce::String (number);
}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

// Sends SIGTERM, then SIGKILL if the server has not exited within 5 s. pid is reset, so a later
// stop, including the one in the destructor, does nothing.
void VirtualDisplay::stop()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int code = 0;

        if (! waitForPid (pid, 5000, code))
        {
            kill (pid, SIGKILL);
            waitForPid (pid, 5000, code);
        }

        pid = -1;
    }
}

//==============================================================================
ProgramScratch::ProgramScratch (const juce::File& f, Settings settings)
    : folder (f)
{
    // Home and var are always made. Settings, when asked for, go to the var's settings file so a
    // run's isolated /var starts with them.
    getHome().createDirectory();
    getVar().createDirectory();

    if (settings == Settings::none)
        return;

    // oneModelStoreToRewrite picks the variant to rewrite; any other value but none picks the
    // plain one.
    const auto source = getOneModelSettingsFile (settings == Settings::oneModelStoreToRewrite);
    const auto file = getSettingsFile();

    if (! file.getParentDirectory().createDirectory() || ! source.copyFileTo (file))
        jassertfalse;   // the runs would start without settings: was the file built, is the scratch writable?
}

// Lies inside the scratch var, so a run sees it under /var once the isolation script binds the
// scratch there.
juce::File ProgramScratch::getSettingsFile() const
{
    return getVar().getChildFile ("VorlixSound/Z9M/Z9M.conf");
}

//==============================================================================
PrivateMounts::PrivateMounts()
{
    if (getuid() != 0)
        return;

    // A long sleep started through unshare holds a mount namespace open for the object's life, and
    // later commands enter it through /proc/<pid>/ns/mnt. Only root tries this.
    const auto holder = spawn ({ "unshare", "--mount", "sleep", "100000" }, nullptr, nullptr);

    if (holder <= 0)
        return;

    // Ready once unshare has made the namespace and become the sleeper.
    const auto exe = "/proc/" + std::to_string (holder) + "/exe";
    // Polls /proc/<pid>/exe every 5 ms for up to 10 s. The link names unshare until it execs
    // sleep, which happens only after the namespace exists. On timeout the holder is killed and
    // reaped, and pid is not set.
    const auto end = now() + 10000;

    while (now() < end)
    {
        char target[PATH_MAX] {};
        const auto length = readlink (exe.c_str(), target, sizeof (target) - 1);

        if (length > 0 && juce::String (target, (size_t) length).endsWith ("/sleep"))
        {
            pid = holder;
            return;
        }

        pause (5);
    }

    kill (holder, SIGKILL);
    int code = 0;
    waitForPid (holder, 5000, code);
}

PrivateMounts::~PrivateMounts()
{
    if (pid > 0)
    {
        // Killing the sleeper drops its hold on the namespace, and the mounts made there go with
        // it once nothing else uses them.
        kill (pid, SIGKILL);
        int code = 0;
        waitForPid (pid, 5000, code);
    }
}

// Runs command inside the held namespace through nsenter. It succeeds only if the command exits
// with 0 within 10 s. Mounts made this way stay for later calls and for runs started in that
// namespace.
bool PrivateMounts::runInside (const juce::StringArray& command)
{
    if (pid <= 0)
        return false;

    juce::StringArray args { "nsenter", "--mount=/proc/" + juce::String (pid) + "/ns/mnt", "--" };
    args.addArray (command);
    const auto child = spawn (args, nullptr, nullptr);
    int code = -1;
    return child > 0 && waitForPid (child, 10000, code) && code == 0;
}

bool PrivateMounts::mountSmallDisk (const juce::File& folder, int kilobytes)
{
    // The folder is made in the shared file system first, where the namespace sees it too.
    // kilobytes 64 gives the option "size=64k,mode=0755".
    return folder.createDirectory()
        && runInside ({ "mount", "-t", "tmpfs", "-o", "size=" + juce::String (kilobytes) + "k,mode=0755",
                        "tmpfs", folder.getFullPathName() });
}

bool PrivateMounts::makeReadOnly (const juce::File& folder)
{
    return runInside ({ "mount", "-o", "remount,ro", folder.getFullPathName() });
}

bool PrivateMounts::makeWritable (const juce::File& folder)
{
    return runInside ({ "mount", "-o", "remount,rw", folder.getFullPathName() });
}

bool PrivateMounts::mountFolderOn (const juce::File& folder, const juce::File& mountPoint)
{
    return folder.isDirectory() && runInside ({ "mount", "--bind", folder.getFullPathName(), mountPoint.getFullPathName() });
}

// Reaches the namespace's view from outside: paths under /proc/<pid>/root resolve with the
// holder's mounts, so see (/x) shows what a tmpfs mounted on /x there holds.
juce::File PrivateMounts::see (const juce::File& file) const
{
    return juce::File ("/proc/" + juce::String (pid) + "/root" + file.getFullPathName());
}

// Writes one zero-filled file of the free space minus bytesLeft: with 10000 bytes free and
// bytesLeft 4000 it writes 6000 bytes. At or below bytesLeft already counts as success with
// nothing written. getNonexistentChildFile keeps an earlier filler from being replaced.
bool PrivateMounts::fillUpTo (const juce::File& folder, juce::int64 bytesLeft)
{
    const auto filler = see (folder).getNonexistentChildFile ("filler", "", false);
    struct statvfs disk {};

    if (statvfs (see (folder).getFullPathName().toRawUTF8(), &disk) != 0)
        return false;

    const auto free = (juce::int64) disk.f_bavail * (juce::int64) disk.f_frsize;

    if (free <= bytesLeft)
        return true;

    juce::MemoryBlock block ((size_t) (free - bytesLeft), true);
    return filler.replaceWithData (block.getData(), block.getSize());
}

//==============================================================================
ProgramRun::ProgramRun (const ProgramScratch& s, const juce::String& d, const juce::StringArray& args)
    : scratch (s), display (d), arguments (args)
{
}

ProgramRun::~ProgramRun()
{
    // Kills and reaps a run that is still going, so no program outlives its test. A run already
    // reaped is left alone.
    if (pid > 0 && ! ended)
    {
        kill (pid, SIGKILL);
        int code = 0;
        waitForPid (pid, 5000, code);
    }
}

// Only records the user. start applies it through setpriv, and the run then gets home as HOME.
void ProgramRun::runAsUser (uid_t uid, gid_t gid, const juce::File& home)
{
    otherUid = (int) uid;
    otherGid = (int) gid;
    otherHome = home;
}

// Builds the command from the outside in: an optional nsenter into a PrivateMounts namespace, an
// optional umask shell, the isolation prefix, an optional setpriv and nohup, then the program and
// its arguments. setpriv comes after the isolation script, so the mounts are made before the
// rights are dropped.
bool ProgramRun::start()
{
    juce::StringArray args;

    if (mountsPid > 0)
        args.addArray ({ "nsenter", "--mount=/proc/" + juce::String (mountsPid) + "/ns/mnt", "--" });

    if (umaskForRun >= 0)
        args.addArray ({ "sh", "-c", "umask " + juce::String::formatted ("%03o", umaskForRun) + " && exec \"$@\"", "sh" });

    args.addArray (isolationPrefix (scratch.getVar()));

    if (otherUid >= 0)
        args.addArray ({ "setpriv", "--reuid=" + juce::String (otherUid), "--regid=" + juce::String (otherGid),
                         "--clear-groups", "--" });

    if (underNohup)
        args.add ("nohup");

    args.add (programFile.getFullPathName());
    args.addArray (arguments);

    // HOME is chosen in this order: the other user's home, then homeForRun if it was set, then the
    // scratch home.
    const auto home = otherUid >= 0 ? otherHome : homeForRun != juce::File() ? homeForRun : scratch.getHome();

    // The environment is built fresh instead of inherited. Only HOME, DISPLAY, PATH, the sanitizer
    // settings (ASAN_, UBSAN_, LSAN_) and extraEnvironment pass, so the test's own variables do
    // not reach the run.
    juce::StringArray env { "HOME=" + home.getFullPathName(),
                            "DISPLAY=" + display,
                            "PATH=" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };

    for (auto** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);

        if (entry.startsWith ("ASAN_") || entry.startsWith ("UBSAN_") || entry.startsWith ("LSAN_"))
            env.add (entry);
    }

    env.addArray (extraEnvironment);

    const auto log = scratch.getFolder().getChildFile ("output.txt").getFullPathName().toStdString();
    // Taken just before spawning, so durations measured from startTimeMs include start-up.
    startTimeMs = now();
    pid = spawn (args, &env, log.c_str());
    return pid > 0;
}

void ProgramRun::sendSignal (int signal)
{
    // Skipped once the run has been reaped, so the signal cannot reach another process that got
    // the same pid.
    if (pid > 0 && ! ended)
        kill (pid, signal);
}

// Once ended, later calls return the stored exitCode at once. code is always written, and after a
// timeout it holds the last stored value.
bool ProgramRun::waitForExit (int timeoutMs, int& code)
{
    if (! ended && pid > 0)
        ended = waitForPid (pid, timeoutMs, exitCode);

    code = exitCode;
    return ended;
}

bool ProgramRun::isRunning()
{
    int code = 0;
    // A wait with a zero timeout. A run that has exited is reaped here and counts as not running
    // from then on.
    return pid > 0 && ! waitForExit (0, code);
}

juce::String ProgramRun::getOutput() const
{
    // The log that start sends both stdout and stderr to.
    return scratch.getFolder().getChildFile ("output.txt").loadFileAsString();
}

//==============================================================================
XProbe::XProbe (const juce::String& name)
    : display (XOpenDisplay (name.toRawUTF8()))
{
    // XInternAtom with False creates each atom if the server lacks it. XSync waits until the
    // server has handled these requests.
    if (auto* d = static_cast<Display*> (display))
    {
        XInternAtom (d, "WM_PROTOCOLS", False);
        XInternAtom (d, "WM_DELETE_WINDOW", False);
        XInternAtom (d, "_MOTIF_WM_HINTS", False);
        XInternAtom (d, "_NET_WM_ALLOWED_ACTIONS", False);
        XSync (d, False);
    }
}

XProbe::~XProbe()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

// Lists only the root's direct children that are mapped and viewable, in the server's stacking
// order, bottom first. Errors from windows that vanish meanwhile are ignored.
std::vector<XWindowInfo> XProbe::getViewableWindows()
{
    std::vector<XWindowInfo> result;
    auto* d = static_cast<Display*> (display);

    if (d == nullptr)
        return result;

    ScopedXErrorsIgnored ignoring (d);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &numChildren) == 0)
        return result;

    const auto wmName = XInternAtom (d, "WM_NAME", False);

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (d, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        XWindowInfo info;
        info.id = children[i];
        info.x = attributes.x;
        info.y = attributes.y;
        info.width = attributes.width;
        info.height = attributes.height;
        info.viewable = true;

        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;

        // Only 8-bit WM_NAME values, read up to 1024 longs, become titles. Any other format leaves
        // title empty.
        if (XGetWindowProperty (d, children[i], wmName, 0, 1024, False, AnyPropertyType,
                                &type, &format, &items, &after, &data) == Success && data != nullptr)
        {
            if (format == 8)
                info.title = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) items);

            XFree (data);
        }

        // painted samples one pixel at the window's centre and counts any non-zero value, so a
        // window that is still all black counts as unpainted.
        if (auto* image = XGetImage (d, children[i], info.width / 2, info.height / 2, 1, 1, AllPlanes, ZPixmap))
        {
            info.painted = XGetPixel (image, 0, 0) != 0;
            XDestroyImage (image);
        }

        result.push_back (info);
    }

    if (children != nullptr)
        XFree (children);

    return result;
}

// Rescans every 5 ms until a window with exactly this title is painted. On timeout it returns a
// default XWindowInfo.
XWindowInfo XProbe::waitForPaintedWindow (const juce::String& title, int timeoutMs)
{
    const auto end = now() + timeoutMs;

    for (;;)
    {
        for (auto& w : getViewableWindows())
            if (w.title == title && w.painted)
                return w;

        if (now() > end)
            return {};

        pause (5);
    }
}

juce::Image XProbe::grab (unsigned long window)
{
    auto* d = static_cast<Display*> (display);

    if (d == nullptr)
        return {};

    ScopedXErrorsIgnored ignoring (d);
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (d, window, &attributes) == 0)
        return {};

    auto* xImage = XGetImage (d, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                              AllPlanes, ZPixmap);

    if (xImage == nullptr)
        return {};

    // Each pixel value is split into 0xRRGGBB: 0x336699 becomes red 0x33, green 0x66 and blue
    // 0x99.
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto p = XGetPixel (xImage, x, y);
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff),
                                                       (juce::uint8) ((p >> 8) & 0xff),
                                                       (juce::uint8) (p & 0xff)));
        }

    XDestroyImage (xImage);
    return image;
}

// readable is set only when the window's attributes could be read. minimum and maximum are filled
// only where their WM_NORMAL_HINTS flags are set.
XSizeRules XProbe::getSizeRules (unsigned long window)
{
    XSizeRules rules;
    auto* d = static_cast<Display*> (display);

    if (d == nullptr)
        return rules;

    ScopedXErrorsIgnored ignoring (d);
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (d, window, &attributes) == 0)
        return rules;

    rules.readable = true;
    rules.geometry = { attributes.x, attributes.y, attributes.width, attributes.height };

    XSizeHints hints {};
    long supplied = 0;

    if (XGetWMNormalHints (d, window, &hints, &supplied) != 0)
    {
        if ((hints.flags & PMinSize) != 0)   rules.minimum = { hints.min_width, hints.min_height };
        if ((hints.flags & PMaxSize) != 0)   rules.maximum = { hints.max_width, hints.max_height };
    }

    const auto motifAtom = XInternAtom (d, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (d, window, motifAtom, 0, 5, False, AnyPropertyType,
                            &type, &format, &items, &after, &data) == Success && data != nullptr)
    {
        // flags, functions, decorations, input mode, status; MWM_HINTS_FUNCTIONS is bit 0.
        const auto* values = reinterpret_cast<const long*> (data);

        // Xlib hands format-32 data over as longs, whatever the size of long, so values is indexed
        // as long. At least two items are needed to reach the functions field.
        if (format == 32 && items >= 2 && (values[0] & 1) != 0)
            rules.motifFunctions = values[1];

        XFree (data);
    }

    return rules;
}

// Claims this screen's tray selection with a 1x1 window and succeeds only if that window became
// the owner. The window is never destroyed here, so it keeps the selection until the display
// closes.
bool XProbe::becomeTrayManager()
{
    auto* d = static_cast<Display*> (display);

    if (d == nullptr)
        return false;

    const auto selectionName = "_NET_SYSTEM_TRAY_S" + juce::String (DefaultScreen (d));
    const auto selection = XInternAtom (d, selectionName.toRawUTF8(), False);
    const auto window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);

    XSetSelectionOwner (d, selection, window, CurrentTime);
    XSync (d, False);
    return XGetSelectionOwner (d, selection) == window;
}

// Dock requests arrive as ClientMessages to the selection owner. Only opcode messages whose second
// long is 0 count; other events are read and dropped.
bool XProbe::waitForDockRequest (int timeoutMs)
{
    auto* d = static_cast<Display*> (display);

    if (d == nullptr)
        return false;

    const auto opcode = XInternAtom (d, "_NET_SYSTEM_TRAY_OPCODE", False);
    const auto end = now() + timeoutMs;

    while (now() < end)
    {
        while (XPending (d) > 0)
        {
            XEvent event {};
            XNextEvent (d, &event);

            if (event.type == ClientMessage && event.xclient.message_type == opcode
                 && event.xclient.data.l[1] == 0 /* request dock */)
                return true;
        }

        pause (5);
    }

    return false;
}

// Sends the WM_DELETE_WINDOW protocol message, the one a window manager sends for a close button,
// and leaves the response to the window. XFlush sends it without waiting for a reply.
void XProbe::requestClose (unsigned long window)
{
    auto* d = static_cast<Display*> (display);

    if (d == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (d, window, False, NoEventMask, &event);
    XFlush (d);
}

// Setting a property makes the server send PropertyNotify to any client that selected it on this
// window. Errors, such as a vanished window, are ignored.
void XProbe::nudge (unsigned long window)
{
    auto* d = static_cast<Display*> (display);

    if (d == nullptr)
        return;

    ScopedXErrorsIgnored ignoring (d);
    const auto atom = XInternAtom (d, "Z9TEST_NUDGE", False);
    const long value = 1;
    XChangeProperty (d, window, atom, XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&value), 1);
    XFlush (d);
}

//==============================================================================
FileWriteCounter::FileWriteCounter (const juce::File& f)
    : file (f), fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
{
    // Watches the parent folder instead of the file. That way a file that does not exist yet can
    // be watched, and both closes after writing and renames onto the name count.
    if (fd >= 0)
        inotify_add_watch (fd, file.getParentDirectory().getFullPathName().toRawUTF8(), IN_CLOSE_WRITE | IN_MOVED_TO);
}

FileWriteCounter::~FileWriteCounter()
{
    if (fd >= 0)
        close (fd);
}

// Drains every pending event without blocking and adds matches to a running total, so the result
// counts every matching event since construction. Events for other names in the folder are
// skipped, and -1 means inotify could not be set up.
int FileWriteCounter::count()
{
    if (fd < 0)
        return -1;

    alignas (inotify_event) char buffer[8192];

    for (;;)
    {
        const auto n = read (fd, buffer, sizeof (buffer));

        if (n <= 0)
            break;

        for (ssize_t offset = 0; offset < n;)
        {
            auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);

            if (event->len > 0 && file.getFileName() == juce::String::fromUTF8 (event->name))
                ++total;

            // Each record is a fixed header followed by len name bytes, so the next record starts
            // right after them.
            offset += (ssize_t) (sizeof (inotify_event) + event->len);
        }
    }

    return total;
}

} // namespace z9test
