// The exit codes of a backup run started without a window (Backup=Data or Backup=Program), in one
// list: X(name, code, text, meaning). The enum (backup/unattended.h), RunResultText and the table of
// docs/unattended.md come from it (a test holds the table to the list). A code, once shipped, never
// changes meaning; 1 is left out, since Windows and the program's windows end with it on their own
// failures.
#pragma once

// clang-format off
#define VK_RUN_RESULT_LIST(X) \
    X(RUN_OK, 0, "Written and verified", \
      "The archive was written and read back correctly, \"Date\" and \"Time\" were recorded, and old " \
      "sets were removed as `Keep` asks.") \
    X(RUN_BAD_PARAMETER, 2, "A parameter is not valid", \
      "`Backup=` with a value other than `Data` or `Program`, `Verify=` that is not a whole number " \
      "from 1 to 1000, or a blank `Log=`. Nothing is written " \
      "(for a blank `Log=` not even a log line).") \
    X(RUN_LOG_UNWRITABLE, 3, "The log file cannot be written", \
      "The log file (`Log=`, or `VaultKit.log` in the backup folder) cannot be opened for appending: " \
      "a missing folder, a folder of that name, no access. No backup is made and nothing is written " \
      "anywhere else.") \
    X(RUN_FILES_IN_USE, 4, "The data files are in use", \
      "DIARY (`DATA\\Diary.wld`) is open in another program, so the run did not back up (the " \
      "window's run would ask).") \
    X(RUN_DATA_MISSING, 5, "The data files are missing", \
      "The data folder or DIARY in it is missing: the program was not started from the companion " \
      "folder (check \"Start in\").") \
    X(RUN_STAGING_FAILED, 6, "The files could not be staged", \
      "A listed file could not be copied into the staging folder (held by another program), a file " \
      "of an earlier run could not be removed from it, or the staging folder or its lock could not " \
      "be made. The log names the files; no archive is written.") \
    X(RUN_LOCK_TIMEOUT, 7, "Another backup run kept the staging folder", \
      "Another run (a window's or a scheduled one) held the staging folder's lock for the whole " \
      "wait (a minute). Nothing is written.") \
    X(RUN_WRITE_FAILED, 8, "The archive could not be written", \
      "The zip writer failed (disk full, no access to the backup folder, a path too long, an archive " \
      "of that name already there); the log gives its code and text. No archive is left.") \
    X(RUN_VERIFY_FAILED, 9, "The archive did not verify", \
      "The written archive did not read back correctly, so it was not given its name.") \
    X(RUN_NOT_PRUNED, 10, "Written and verified, but old sets were not removed", \
      "The archive is good, but the `Keep` setting is not a whole number from 0 to 9999 (nothing was " \
      "removed), or an old set could not be removed.") \
    X(RUN_RESTORE_UNFINISHED, 11, "An interrupted restore could not be put right", \
      "A restore into the data folder was interrupted and could not be completed or undone yet, so " \
      "the data folder holds a mix; no backup is made.") \
    X(RUN_STOPPED, 12, "The run was stopped by an unexpected error", \
      "Something that would have ended the windowed program with a message (for example no " \
      "temporary folder); the log gives the message.") \
    X(RUN_ACCESS_DENIED, 13, "The data files cannot be opened", \
      "DIARY (`DATA\\Diary.wld`) could not be opened for sole use because access is denied (a " \
      "read-only file or share, or a user without permission to change it), not because another " \
      "program holds it. No backup is made.") \
    X(RUN_SHARP_CHANGE, 14, "Written and verified, but old sets were kept: the set differs sharply", \
      "The archive is good, but against the newest older set it holds less than half the bytes, lacks " \
      "more than a quarter of the files, or its files compress far worse (the data folder emptied, its " \
      "files replaced by encrypted ones), so `Keep` removed nothing. The log gives the figures: check " \
      "the data folder.") \
    X(RUN_NOT_COPIED, 15, "Written and verified, but not copied", \
      "The archive is good in the backup folder, but its copy into `CopyTo` could not be made or did " \
      "not read back correctly (the drive not connected, full or read-only, a share gone away); the " \
      "log says why. The copy is made at the next run.") \
    X(RUN_CHECK_FAILED, 16, "A backup set failed its check", \
      "`Verify=N`: at least one of the sets checked is damaged (a member does not decompress, or " \
      "fails its CRC or authentication check), in the backup folder or in the copy folder (`CopyTo`); " \
      "its log line names the member. The record of checks of that folder says so, and `Keep` " \
      "neither counts nor removes that set there.") \
    X(RUN_NOT_CHECKED, 17, "A backup set could not be checked", \
      "`Verify=N`: no set was damaged, but at least one could not be checked: it is protected and " \
      "`Password=` was not given (or is wrong), or it vanished during the check; or the copy folder " \
      "(`CopyTo`) could not be reached, so its sets were not checked (those of the backup folder " \
      "were).")
// clang-format on
