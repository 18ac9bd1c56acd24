#pragma once
// Numbers of the installer's dialogs, items, private messages and pictures.
#include <cstdint>

// Dialog templates.
constexpr int kTemplateMenu = 101;
constexpr int kTemplateOptions = 103;
constexpr int kTemplateProgress = 104;

// Main menu buttons, in the order of the settings' Ctrl00 to Ctrl04.
constexpr int kIdMenuInstall = 1003;
constexpr int kIdMenuUninstall = 1004;
constexpr int kIdMenuDirectX = 1017;
constexpr int kIdMenuExit = 1013;
constexpr int kIdMenuStartGame = 1005;

// Install options.
constexpr int kIdOptInstall = 1009;
constexpr int kIdOptCancel = 1015;
constexpr int kIdOptDefault = 1016;
constexpr int kIdOptBrowse = 1007;
constexpr int kIdOptFolder = 1008;
constexpr int kIdOptStartMenu = 1018;
constexpr int kIdOptQuickLaunch = 1020;
constexpr int kIdOptDesktop = 1021;
constexpr int kIdOptUninstallEntry = 1028;
constexpr int kIdOptMessage = 1022;
constexpr int kIdOptFolderGroup = 1024;
constexpr int kIdOptOtherGroup = 1023;
constexpr int kIdOptTotalSize = 1025;
constexpr int kIdOptFreeSize = 1026;
constexpr int kIdOptNeedSize = 1027;

// Progress dialogs.
constexpr int kIdProgressBar = 1012;
constexpr int kIdProgressCancel = 1019;

// From a worker to its progress dialog: the copy stopped (wParam 1 a failure, 0 a cancel) or the
// uninstallation is complete; the installation is complete.
constexpr uint32_t kMsgWorkerStopped = 0x601;
constexpr uint32_t kMsgInstallDone = 0x602;

// Pictures compiled into the program.
constexpr int kPictureIcon = 130;
constexpr int kPictureBackground = 139;
constexpr int kPictureButtons = 140;
