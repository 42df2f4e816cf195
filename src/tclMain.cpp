// tclMain.cpp -- the event-driven shell main for executables that embed an interpreter
// with the package's commands.
//
// Standard input is read by a channel handler inside the Tcl event loop rather than by
// a blocking read loop, so timers, file events and other event sources made by scripts
// are served while the shell waits for a line, and the process goes on serving them
// after a script file has run or piped input has ended: it ends when something calls
// exit (or at the end of input typed at a terminal).
//
// The library reaches Tcl only through its stubs table, and that table comes from an
// interpreter. Before the first interpreter exists the shell therefore needs two Tcl
// routines by their real names. They are weak references: a host that loads the
// library with Tcl's symbols kept private (a scripting language embedding Tcl, say)
// has them resolved to null, and the library still loads. So does a program linked
// "-ltolvar_linux -ltcl8.6" by a linker that records only the libraries something
// refers to by name (Debian's default, --as-needed): nothing in it names a Tcl routine,
// since Tcl_Main is the library's, and libtcl is dropped. Tcl_Main then opens Tcl's
// shared library itself and takes the two routines from it; only when that fails too
// does it refuse to run. Every other Tcl call goes through the stubs table that
// Tcl_Main sets up from the interpreter it creates.
//
// State: the shell's one interpreter, the command being collected, the line just read
// and whether standard input is a terminal; inside StdinProc, whether a command is
// incomplete. One shell per process; nothing is locked.

#include "tolvar.h"
#include "tolvarInternal.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Tcl's own routines by their real names; the stubs macros of tcl.h have taken the
// plain names. Declared weak and with default visibility, so that an absent Tcl leaves
// them null instead of failing the load, and the hidden default of this library does
// not bind them at link time.
extern "C" {
__attribute__((weak, visibility("default"))) void tclFindExecutableDirect(
    const char* argv0) __asm__("Tcl_FindExecutable");
__attribute__((weak, visibility("default"))) Tcl_Interp* tclCreateInterpDirect(void) __asm__(
    "Tcl_CreateInterp");
}

namespace {

using tolvarInternal::tclVersionNeeded;

Tcl_Interp* interp = nullptr;  // the shell's interpreter, created by Tcl_Main
Tcl_DString command;           // lines of the command being collected, each with "\n"
Tcl_DString line;              // the line just read, without its end-of-line
int tty = 0;                   // nonzero when standard input is a terminal

// The word that may stand before a script file name; any leading part of it two or
// more characters long is taken for it.
constexpr const char fileOption[] = "-file";
constexpr size_t fileOptionShortest = 2;

// The word given when the caller passes no program name at all.
char noProgramName[] = "";
char* noWords[] = {noProgramName, nullptr};

// writeText -- write text to a channel if there is one.
//
// Given:    channel  a channel or null; text  UTF-8 text, null counted as empty.
// Returns:  nothing.
// Changes:  the channel's output (converted to its encoding).
void writeText(Tcl_Channel channel, const char* text)
{
    if (channel != nullptr && text != nullptr)
        Tcl_WriteChars(channel, text, -1);
}

// writeLine -- write text and a newline to a channel if there is one.
//
// Given:    channel  a channel or null; text  UTF-8 text, null counted as empty.
// Returns:  nothing.
// Changes:  the channel's output.
void writeLine(Tcl_Channel channel, const char* text)
{
    writeText(channel, text);
    writeText(channel, "\n");
}

// flushChannel -- flush a channel if there is one.
//
// Given:    channel  a channel or null.
// Returns:  nothing.
// Changes:  the channel's buffered output goes out.
void flushChannel(Tcl_Channel channel)
{
    if (channel != nullptr)
        Tcl_Flush(channel);
}

// The file name (and SONAME) of Tcl 8.6's shared library, as the dynamic linker finds
// it on its search path.
constexpr char tclLibraryName[] = "libtcl8.6.so";

// The two Tcl routines the shell needs before it has an interpreter.
struct TclEntryPoints {
    void (*findExecutable)(const char* argv0);
    Tcl_Interp* (*createInterp)(void);
};

// findTcl -- Tcl's routines from the process, or from Tcl's library opened now.
//
// Given:    nothing.
// Returns:  both routines, or null ones when the process has no Tcl and the library
//           cannot be opened.
// Changes:  may load Tcl's library, its symbols global as if the program had linked it.
TclEntryPoints findTcl()
{
    if (tclFindExecutableDirect != nullptr && tclCreateInterpDirect != nullptr)
        return {tclFindExecutableDirect, tclCreateInterpDirect};
    void* tcl = dlopen(tclLibraryName, RTLD_NOW | RTLD_GLOBAL);
    if (tcl == nullptr)
        return {nullptr, nullptr};
    return {reinterpret_cast<void (*)(const char*)>(dlsym(tcl, "Tcl_FindExecutable")),
            reinterpret_cast<Tcl_Interp* (*)(void)>(dlsym(tcl, "Tcl_CreateInterp"))};
}

// createFirstInterp -- make the shell's interpreter and the stubs table from it.
//
// Given:    argv0  the program name as the process was started (may be empty).
// Returns:  the new interpreter.
// Changes:  Tcl's idea of the executable; the library's stubs table; may load Tcl's
//           library (findTcl). Ends the process with status 1 when there is no Tcl to
//           call or its stubs table does not fit.
Tcl_Interp* createFirstInterp(const char* argv0)
{
    const TclEntryPoints tcl = findTcl();
    if (tcl.findExecutable == nullptr || tcl.createInterp == nullptr) {
        fputs(
            "Tcl_Main: there is no Tcl library in this process; "
            "link the program with libtcl8.6\n",
            stderr);
        exit(1);
    }
    tcl.findExecutable(argv0);
    Tcl_Interp* created = tcl.createInterp();
    if (created == nullptr || !tolvarInternal::initTclStubs(created)) {
        fprintf(stderr,
                "Tcl_Main: the Tcl library in this process cannot serve a "
                "library built for Tcl %s\n",
                tclVersionNeeded);
        exit(1);
    }
    return created;
}

// isFileOption -- whether a word stands for "-file".
//
// Given:    word  a command-line word.
// Returns:  nonzero when the word is two to five characters long and a leading part of
//           "-file" ("-f", "-fi", "-fil", "-file").
// Changes:  nothing.
int isFileOption(const char* word)
{
    size_t length = strlen(word);
    return length >= fileOptionShortest && strncmp(word, fileOption, length) == 0;
}

// publishArguments -- set argv, argc and argv0 for scripts.
//
// Given:    argc, argv  the words left after the option and the script file were
//           taken, argv[0] standing in front of the arguments; fileName  the script
//           file or null.
// Returns:  nothing.
// Changes:  the global Tcl variables argv, argc and argv0.
void publishArguments(int argc, char** argv, const char* fileName)
{
    char* arguments = Tcl_Merge(argc - 1, argv + 1);
    Tcl_SetVar(interp, "argv", arguments, TCL_GLOBAL_ONLY);
    Tcl_Free(arguments);

    char count[24];
    snprintf(count, sizeof count, "%d", argc - 1);
    Tcl_SetVar(interp, "argc", count, TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "argv0", fileName != nullptr ? fileName : argv[0], TCL_GLOBAL_ONLY);
}

// runAppInit -- let the application add its commands.
//
// Given:    appInitProc  the application's initialisation procedure, or null.
// Returns:  nothing.
// Changes:  whatever the procedure changes; on its failure, standard error.
void runAppInit(Tcl_AppInitProc* appInitProc)
{
    if (appInitProc == nullptr || appInitProc(interp) == TCL_OK)
        return;
    Tcl_Channel errChannel = Tcl_GetStdChannel(TCL_STDERR);
    writeText(errChannel, "application-specific initialization failed: ");
    writeLine(errChannel, Tcl_GetStringResult(interp));
}

// runScriptFile -- evaluate the script file given on the command line.
//
// Given:    fileName  the script file.
// Returns:  nothing.
// Changes:  whatever the script changes. On its failure writes errorInfo to standard
//           error, deletes the interpreter and ends the process with status 1.
void runScriptFile(const char* fileName)
{
    if (Tcl_EvalFile(interp, fileName) == TCL_OK)
        return;
    Tcl_AddErrorInfo(interp, "");
    Tcl_Channel errChannel = Tcl_GetStdChannel(TCL_STDERR);
    writeLine(errChannel, Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY));
    flushChannel(errChannel);
    Tcl_DeleteInterp(interp);
    Tcl_Exit(1);
}

// runStartupFile -- evaluate the file named by tcl_rcFileName, if it can be read.
//
// Given:    nothing; reads the global variable tcl_rcFileName.
// Returns:  nothing.
// Changes:  whatever the file changes; a name that does not translate or a file that
//           fails has its message written to standard error.
void runStartupFile()
{
    const char* rcValue = Tcl_GetVar(interp, "tcl_rcFileName", TCL_GLOBAL_ONLY);
    if (rcValue == nullptr)
        return;
    // The translation may run scripts of a virtual file system, which could change the
    // variable under the pointer, so the name is kept apart.
    Tcl_DString rcName;
    Tcl_DStringInit(&rcName);
    Tcl_DStringAppend(&rcName, rcValue, -1);

    Tcl_DString buffer;
    Tcl_DStringInit(&buffer);
    Tcl_ResetResult(interp);
    const char* fullName = Tcl_TranslateFileName(interp, Tcl_DStringValue(&rcName), &buffer);
    if (fullName == nullptr) {
        writeLine(Tcl_GetStdChannel(TCL_STDERR), Tcl_GetStringResult(interp));
    } else {
        Tcl_Channel probe = Tcl_OpenFileChannel(nullptr, fullName, "r", 0);
        if (probe != nullptr) {
            Tcl_Close(nullptr, probe);
            if (Tcl_EvalFile(interp, fullName) != TCL_OK)
                writeLine(Tcl_GetStdChannel(TCL_STDERR), Tcl_GetStringResult(interp));
        }
    }
    Tcl_DStringFree(&buffer);
    Tcl_DStringFree(&rcName);
}

// evalPromptScript -- run a prompt script, reporting its failure.
//
// Given:    shellInterp  the shell's interpreter; promptName  "tcl_prompt1" or
//           "tcl_prompt2".
// Returns:  nonzero when the variable is set and its script ran without error.
// Changes:  whatever the script writes; on its failure errorInfo and the interpreter's
//           "stderr" channel.
int evalPromptScript(Tcl_Interp* shellInterp, const char* promptName)
{
    const char* value = Tcl_GetVar(shellInterp, promptName, TCL_GLOBAL_ONLY);
    if (value == nullptr)
        return 0;
    // The script may set its own variable, which would free the text being evaluated.
    Tcl_DString script;
    Tcl_DStringInit(&script);
    Tcl_DStringAppend(&script, value, -1);
    int code = Tcl_Eval(shellInterp, Tcl_DStringValue(&script));
    Tcl_DStringFree(&script);
    if (code == TCL_OK)
        return 1;
    Tcl_AddErrorInfo(shellInterp, "\n    (script that generates prompt)");
    writeLine(Tcl_GetChannel(shellInterp, "stderr", nullptr), Tcl_GetStringResult(shellInterp));
    return 0;
}

// Prompt -- ask for the next line at a terminal.
//
// Given:    shellInterp  the shell's interpreter; partial  nonzero while a command is
//           incomplete.
// Returns:  nothing.
// Changes:  writes the prompt: the output of tcl_prompt2 or tcl_prompt1 when set and
//           working, else "% " for a new command and nothing for a continued one; then
//           flushes the interpreter's "stdout" channel.
void Prompt(Tcl_Interp* shellInterp, int partial)
{
    int prompted = evalPromptScript(shellInterp, partial ? "tcl_prompt2" : "tcl_prompt1");
    Tcl_Channel outChannel = Tcl_GetChannel(shellInterp, "stdout", nullptr);
    if (!prompted && !partial)
        writeText(outChannel, "% ");
    flushChannel(outChannel);
}

// printResult -- show the result of a command read from standard input.
//
// Given:    code  the command's completion code.
// Returns:  nothing.
// Changes:  the process's standard output: the result and a newline when it is not
//           empty and the command failed or the shell is interactive. The shell's own
//           output channel is flushed first, so that what the command wrote with puts
//           comes out before its result.
void printResult(int code)
{
    const char* result = Tcl_GetStringResult(interp);
    if (result[0] == '\0' || (code == TCL_OK && !tty))
        return;
    flushChannel(Tcl_GetStdChannel(TCL_STDOUT));
    fputs(result, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

void StdinProc(ClientData clientData, int mask);

// evalCommand -- evaluate the collected command with the input handler switched off.
//
// Given:    channel  the standard input channel the handler reads.
// Returns:  nonzero while that channel is still standard input (the command may have
//           closed it, which also removes the handler).
// Changes:  evaluates and records the command at global level, empties command,
//           prints the result as the printing rule says.
int evalCommand(Tcl_Channel channel)
{
    // A command that enters an event loop of its own must not have StdinProc read
    // into the command being evaluated.
    Tcl_CreateChannelHandler(channel, 0, StdinProc, channel);
    int code = Tcl_RecordAndEval(interp, Tcl_DStringValue(&command), TCL_EVAL_GLOBAL);
    int stillOpen = Tcl_GetStdChannel(TCL_STDIN) == channel;
    if (stillOpen)
        Tcl_CreateChannelHandler(channel, TCL_READABLE, StdinProc, channel);
    Tcl_DStringFree(&command);
    printResult(code);
    return stillOpen;
}

// endOfInput -- what the shell does when standard input has nothing more.
//
// Given:    channel  the standard input channel; stillOpen  nonzero while it is.
// Returns:  nothing.
// Changes:  at a terminal ends the process with status 0; otherwise removes the input
//           handler, and the event loop goes on serving everything else.
void endOfInput(Tcl_Channel channel, int stillOpen)
{
    if (tty)
        Tcl_Exit(0);
    if (stillOpen)
        Tcl_DeleteChannelHandler(channel, StdinProc, channel);
}

// StdinProc -- read a line of standard input and evaluate each complete command.
//
// Given:    clientData  the standard input channel; mask  ignored.
// Returns:  nothing.
// Changes:  command, line, the interpreter; standard output; the handler itself.
//           At the end of input a pending incomplete command is evaluated once, so
//           that Tcl's own message says what is missing, and then the end-of-input
//           rule applies: a file or pipe that stays at its end is never read again.
void StdinProc(ClientData clientData, int)
{
    static int gotPartial = 0;
    Tcl_Channel channel = static_cast<Tcl_Channel>(clientData);

    int count = Tcl_Gets(channel, &line);
    if (count < 0) {
        // A script may have made standard input non-blocking; half a line is then not
        // the end, and the handler is called again when the rest arrives.
        if (Tcl_InputBlocked(channel))
            return;
        Tcl_DStringFree(&line);
        int stillOpen = 1;
        if (gotPartial) {
            gotPartial = 0;
            stillOpen = evalCommand(channel);
            Tcl_ResetResult(interp);
        }
        endOfInput(channel, stillOpen);
        return;
    }

    Tcl_DStringAppend(&command, Tcl_DStringValue(&line), -1);
    Tcl_DStringAppend(&command, "\n", -1);
    Tcl_DStringFree(&line);
    if (!Tcl_CommandComplete(Tcl_DStringValue(&command))) {
        gotPartial = 1;
    } else {
        gotPartial = 0;
        evalCommand(channel);
    }
    if (tty)
        Prompt(interp, gotPartial);
    Tcl_ResetResult(interp);
}

// serveEvents -- the shell's event loop; never returns.
//
// Given:    nothing.
// Returns:  does not return.
// Changes:  whatever the event handlers change.
[[noreturn]] void serveEvents()
{
    for (;;) {
        // A Tcl built without threads reports that nothing can ever happen when no
        // source is left; wait for a signal then rather than asking again at once.
        if (Tcl_DoOneEvent(0) == 0)
            pause();
    }
}

}  // namespace

// Tcl_Main -- a complete main program for an executable that embeds Tcl: publish the
// command line, initialise the application, run a script file or read commands from
// standard input, and serve events for ever.
//
// Given:    argc, argv  the command line, argv[0] the program name; an optional first
//           word "-f", "-fi", "-fil" or "-file" is dropped, and a following word not
//           starting with "-" names a script file; appInitProc  the application's
//           initialisation procedure (null for none).
// Returns:  never; the process ends through Tcl's exit.
// Changes:  creates the process's one shell interpreter and the library's stubs table;
//           sets argv, argc, argv0 and tcl_interactive; reads standard input. A
//           program that did not keep libtcl8.6 gets it opened here (libtcl8.6.so on
//           the dynamic linker's path); the process ends with status 1 if there is no
//           usable Tcl then.
extern "C" TOLVAR_API void Tcl_Main(int argc, char** argv, Tcl_AppInitProc* appInitProc)
{
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
        argc = 1;
        argv = noWords;
    }
    interp = createFirstInterp(argv[0]);
    // Ready before any script runs: a script that enters the event loop may bring
    // StdinProc in early.
    Tcl_DStringInit(&command);
    Tcl_DStringInit(&line);

    if (argc > 1 && isFileOption(argv[1])) {
        argc--;
        argv++;
    }
    const char* fileName = nullptr;
    if (argc > 1 && argv[1][0] != '-') {
        fileName = argv[1];
        argc--;
        argv++;
    }
    publishArguments(argc, argv, fileName);

    tty = isatty(0);
    Tcl_SetVar(interp, "tcl_interactive", (fileName == nullptr && tty) ? "1" : "0",
               TCL_GLOBAL_ONLY);

    runAppInit(appInitProc);

    if (fileName != nullptr) {
        runScriptFile(fileName);
    } else {
        runStartupFile();
        Tcl_Channel inChannel = Tcl_GetStdChannel(TCL_STDIN);
        if (inChannel != nullptr)
            Tcl_CreateChannelHandler(inChannel, TCL_READABLE, StdinProc, inChannel);
        if (tty)
            Prompt(interp, 0);
    }

    flushChannel(Tcl_GetStdChannel(TCL_STDOUT));
    Tcl_ResetResult(interp);
    serveEvents();
}
