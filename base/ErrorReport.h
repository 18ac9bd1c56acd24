#pragma once
// Error boxes as the layers below the application raise them. The texts are the game's own (see
// SystemTexts.h), formatted here; how a box is shown (the game title as caption, leaving full
// screen while it is up) is the implementer's: the main window, or a test's recorder. Texts are
// Shift-JIS. Main thread.

class IErrorReport {
public:
    virtual ~IErrorReport() = default;

    // Shows one finished text in an error box.
    virtual void ShowError(const char* text) = 0;

    // printf-style text, cut at 1023 bytes.
    void ErrorMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "読み込みエラー\nOBJECT:%s\nFILE:%s"; a null object or file shows as "".
    void ErrorRead(const char* object, const char* file);
    // "メモリエラー\nOBJECT:%s\nNAME:%s"
    void ErrorMemory(const char* object, const char* name);
    // "エラー\nOBJECT:%s\nNAME:%s"
    void ErrorETC(const char* object, const char* name);
};
