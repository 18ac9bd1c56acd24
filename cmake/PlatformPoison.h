#pragma once
// Forced into every compilation outside platform/ (-include, see cmake/PelorusLibrary.cmake):
// engine code reaches SDL2, FreeType, fontconfig, iconv, pixman, FFmpeg and GTK only through the
// platform layer. A header of those libraries can still be found on the system include path and
// their symbols still reach the link line through the platform library, so their entry points are
// poisoned here: naming one after this header is a compile error. The list holds what platform/
// calls and each library's common entry points. A file that must call pixman itself (a benchmark
// peer) defines PELORUS_POISON_ALLOW_PIXMAN.

// SDL2
#pragma GCC poison SDL_Init SDL_InitSubSystem SDL_Quit SDL_QuitSubSystem SDL_WasInit SDL_GetError SDL_SetHint
#pragma GCC poison SDL_GetTicks SDL_GetTicks64 SDL_GetPerformanceCounter SDL_GetPerformanceFrequency SDL_Delay
#pragma GCC poison SDL_AddTimer SDL_RemoveTimer
#pragma GCC poison SDL_CreateWindow SDL_DestroyWindow SDL_ShowWindow SDL_HideWindow SDL_RaiseWindow
#pragma GCC poison SDL_MinimizeWindow SDL_RestoreWindow SDL_SetWindowFullscreen SDL_SetWindowIcon
#pragma GCC poison SDL_SetWindowPosition SDL_GetWindowPosition SDL_GetWindowSize SDL_SetWindowSize
#pragma GCC poison SDL_GetWindowFlags SDL_GetWindowID SDL_GetWindowDisplayIndex SDL_GetWindowBordersSize
#pragma GCC poison SDL_SetWindowTitle SDL_GetDesktopDisplayMode SDL_GetDisplayBounds SDL_GetCurrentDisplayMode
#pragma GCC poison SDL_CreateRenderer SDL_DestroyRenderer SDL_RenderClear SDL_RenderCopy SDL_RenderPresent
#pragma GCC poison SDL_SetRenderDrawColor SDL_GetRendererOutputSize SDL_CreateTexture SDL_DestroyTexture
#pragma GCC poison SDL_UpdateTexture SDL_SetTextureBlendMode SDL_LockTexture SDL_UnlockTexture
#pragma GCC poison SDL_CreateRGBSurfaceFrom SDL_CreateRGBSurface SDL_FreeSurface
#pragma GCC poison SDL_PollEvent SDL_WaitEvent SDL_WaitEventTimeout SDL_PumpEvents SDL_PushEvent SDL_RegisterEvents
#pragma GCC poison SDL_GetKeyboardState SDL_GetKeyFromScancode SDL_GetMouseState SDL_GetGlobalMouseState
#pragma GCC poison SDL_GetMouseFocus SDL_StartTextInput SDL_StopTextInput SDL_ShowCursor SDL_SetCursor
#pragma GCC poison SDL_CreateColorCursor SDL_CreateSystemCursor SDL_FreeCursor SDL_ShowMessageBox
#pragma GCC poison SDL_ShowSimpleMessageBox SDL_OpenAudioDevice SDL_CloseAudioDevice SDL_PauseAudioDevice
#pragma GCC poison SDL_QueueAudio SDL_GetQueuedAudioSize SDL_ClearQueuedAudio SDL_LockAudioDevice
#pragma GCC poison SDL_UnlockAudioDevice SDL_OpenAudio SDL_CloseAudio

// FreeType
#pragma GCC poison FT_Init_FreeType FT_Done_FreeType FT_New_Face FT_New_Memory_Face FT_Done_Face FT_Set_Char_Size
#pragma GCC poison FT_Set_Pixel_Sizes FT_Get_Char_Index FT_Load_Glyph FT_Load_Char FT_Render_Glyph
#pragma GCC poison FT_Get_Sfnt_Table FT_Outline_EmboldenXY FT_Outline_Transform FT_Vector_Transform
#pragma GCC poison FT_Vector_Unit FT_Set_Transform FT_Get_Kerning

// fontconfig
#pragma GCC poison FcInit FcFini FcInitLoadConfigAndFonts FcConfigDestroy FcConfigSubstitute FcDefaultSubstitute
#pragma GCC poison FcFontMatch FcFontSort FcFontList FcLangSetHasLang FcPatternCreate FcPatternDestroy
#pragma GCC poison FcPatternAddInteger FcPatternAddString FcPatternGetInteger FcPatternGetLangSet
#pragma GCC poison FcPatternGetString FcNameParse FcWeightFromOpenType

// iconv
#pragma GCC poison iconv iconv_open iconv_close

// pixman
#ifndef PELORUS_POISON_ALLOW_PIXMAN
#pragma GCC poison pixman_region32_init pixman_region32_init_rect pixman_region32_init_rects pixman_region32_fini
#pragma GCC poison pixman_region32_clear pixman_region32_copy pixman_region32_union pixman_region32_union_rect
#pragma GCC poison pixman_region32_subtract pixman_region32_intersect pixman_region32_extents
#pragma GCC poison pixman_region32_n_rects pixman_region32_not_empty pixman_region32_rectangles
#pragma GCC poison pixman_image_create_bits pixman_image_composite32 pixman_image_unref pixman_blt pixman_fill
#endif

// FFmpeg
#pragma GCC poison avformat_open_input avformat_find_stream_info avformat_close_input avformat_alloc_context
#pragma GCC poison av_read_frame av_seek_frame av_find_best_stream avcodec_find_decoder avcodec_alloc_context3
#pragma GCC poison avcodec_parameters_to_context avcodec_open2 avcodec_send_packet avcodec_receive_frame
#pragma GCC poison avcodec_flush_buffers avcodec_free_context av_frame_alloc av_frame_free av_frame_unref
#pragma GCC poison av_packet_alloc av_packet_free av_packet_unref av_malloc av_free av_log_set_level
#pragma GCC poison sws_getContext sws_getCachedContext sws_scale sws_freeContext

// GTK
#pragma GCC poison gtk_init gtk_init_check gtk_main gtk_main_quit gtk_main_iteration gtk_events_pending
#pragma GCC poison gtk_dialog_run gtk_message_dialog_new gtk_file_chooser_dialog_new gtk_widget_destroy
#pragma GCC poison gtk_widget_show_all gtk_window_new
