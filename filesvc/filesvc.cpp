/*
 * Turns the table layer's last error into message boxes and, where nothing can be mended, into a
 * stop of the program. OpenTable tries the open, deals with a lock, a missing table or damaged
 * keys itself, and passes the rest to ShowWarning, which words the message with TableErrorText.
 * The state they share is the last error code, which a further table call may replace, so a
 * warning has to come before the next operation on a table.
 */
#include "filesvc/filesvc.h"

#include "runtime/host.h"
#include "runtime/text.h"

namespace vk {

std::string TableErrorText() {
    const int code = tables::ErrorCode();
    if (code == tables::ERR_Driver || code == 100)
        return Clip(tables::DriverErrorText()) + " (" + Clip(tables::DriverErrorCode()) + ")";
    return Clip(tables::ErrorText()) + " (" + std::to_string(code) + ")";
}

namespace {

constexpr const char* kEndApp = ".  Press OK to end this application.";

int Exclaim(const std::string& text, const char* caption) {
    return Host().Message(text, caption, Icon::Exclamation, BUTTON_OK, BUTTON_OK);
}

}  // namespace

int ShowWarning(int number, std::string_view nameText) {
    // Read before any message box appears, so the text describes the error as it stood when the
    // warning was called.
    const std::string err = TableErrorText();
    const std::string name = Clip(nameText);
    switch (number) {
        case WARN_InvalidFile:
            Exclaim("Error: (" + err + ") accessing " + name + kEndApp, "Invalid File");
            Host().Stop("Invalid File!");
            return 0;
        case WARN_InvalidKey: {
            const int button =
                Host().Message(name + " key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
                               Icon::Question, BUTTON_YES | BUTTON_NO, BUTTON_YES);
            // Any answer but Yes stops the program, so a caller that gets control back may go on
            // to rebuild the keys.
            if (button != BUTTON_YES) Host().Stop("Invalid Key!");
            return BUTTON_YES;
        }
        case WARN_RebuildError:
            Exclaim("Error: (" + err + ") repairing key for " + name + kEndApp, "Key Rebuild Error");
            Host().Stop("Error Rebuilding Key!");
            return 0;
        case WARN_CreateError:
            Exclaim("Error: (" + err + ") creating " + name + kEndApp, "File Creation Error");
            Host().Stop("File Creation Error!");
            return 0;
        case WARN_CreateOpenError:
            Exclaim("Error: (" + err + ") opening created file:" + name + kEndApp, "File Creation Error");
            Host().Stop("File Creation Error!");
            return 0;
        case WARN_AccessError:
            return Exclaim("File (" + name + ") could not be opened.  Error: " + err + ".",
                           "File Access Error");
        case WARN_RecordRetrievalError:
            return Exclaim("Error: (" + err + ") attempting to access a record from the " + name +
                               " file.  Returning to previous window.",
                           "Record Retrieval Error");
        case WARN_ViewOpenError:
            return Exclaim(
                "Error: (" + err + ") attempting to open the current VIEW. Filter and Range Limits ignored.",
                "View Open Error");
        default:
            return 0;
    }
}

void OpenTable(tables::Table& table, bool create, int mode) {
    using namespace tables;
    table.Open(mode);
    // One recovery, one retry. A table that is still locked matches no case below and ends in the
    // access warning after the switch.
    if (ErrorCode() == ERR_Locked) {
        (void)table.Send("Recover=10");
        table.Open(mode);
    }
    switch (ErrorCode()) {
        case ERR_None:
        case ERR_AlreadyOpen:
            return;
        case ERR_NotFound:
            // The creation warning stops the program, so Create is meant to be reached just when
            // `create` is set.
            if (!create) ShowWarning(WARN_CreateError, table.Name());
            table.Create();
            if (ErrorCode() != ERR_None) ShowWarning(WARN_CreateError, table.Name());
            table.Open(mode);
            if (ErrorCode() == ERR_None) return;
            ShowWarning(WARN_CreateOpenError, table.Name());
            break;
        case ERR_InvalidFile:
            ShowWarning(WARN_InvalidFile, table.Name());
            break;
        case ERR_BadKeyFile:
            ShowWarning(WARN_InvalidKey, table.Name());
            // Reached once the user has agreed to the rebuild. The table is then opened again, and
            // the check after the switch judges that second open.
            table.BuildKeys();
            if (ErrorCode() != ERR_None) ShowWarning(WARN_RebuildError, table.Name());
            table.Open(mode);
            break;
        default:
            break;
    }
    // Asks for the code afresh instead of using the one the switch saw: a table reopened after a
    // key rebuild has no error now and returns normally.
    if (ErrorCode() != ERR_None) {
        ShowWarning(WARN_AccessError, table.Name());
        Host().Stop("Disk Error");
    }
}

}  // namespace vk
