#pragma once
// The interpreter's error texts, as the Shift-JIS bytes it shows. The UTF-8 form stands in the
// comment above each. The first %s of every box is the command's name (or a title).

// "【%s】%s"
inline constexpr char kSnrErrorFormat[] = "\x81y%s\x81z%s";
// "【%s】パラメータ数が不正エラー(パラメータ数：%d個)"
inline constexpr char kSnrErrorNumParamFormat[] =
    "\x81y%s\x81z\x83p\x83\x89\x83\x81\x81[\x83^\x90\x94\x82\xAA\x95s\x90\xB3\x83G\x83\x89\x81[("
    "\x83p\x83\x89\x83\x81\x81[\x83^\x90\x94\x81"
    "F%d\x8C\xC2)";
// "【%s】パラメータタイプが不正エラー(パラメータ：%d番)"
inline constexpr char kSnrErrorTypeParamFormat[] =
    "\x81y%s\x81z\x83p\x83\x89\x83\x81\x81[\x83^\x83^\x83"
    "C\x83v\x82\xAA\x95s\x90\xB3\x83G\x83\x89\x81[(\x83p\x83\x89\x83\x81\x81[\x83^\x81"
    "F%d\x94\xD4)";
// "【%s】パラメータが不正エラー(パラメータ：%d番)"
inline constexpr char kSnrErrorParamFormat[] =
    "\x81y%s\x81z\x83p\x83\x89\x83\x81\x81[\x83^\x82\xAA\x95s\x90\xB3\x83G\x83\x89\x81[(\x83p\x83\x89\x83\x81\x81[\x83^"
    "\x81"
    "F%d\x94\xD4)";
// "【%s】読み込みエラー(ファイル名：%s)"
inline constexpr char kSnrErrorReadFormat[] =
    "\x81y%s\x81z\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83G\x83\x89\x81[(\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x81"
    "F%s)";
// "未知のコマンド"
inline constexpr char kSnrUnknownCommandTitle[] = "\x96\xA2\x92m\x82\xCC\x83R\x83}\x83\x93\x83h";
// "コマンドシークエラー"
inline constexpr char kSnrUnknownCommandText[] = "\x83R\x83}\x83\x93\x83h\x83V\x81[\x83N\x83G\x83\x89\x81[";
