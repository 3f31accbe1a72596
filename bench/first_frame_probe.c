/* Loaded into zek by bench/window_start.sh: writes the monotonic clock, in seconds, to the file
   named by ZEK_PROBE_FILE once the first picture has gone to the display (SDL's surface update
   returns after the X server has it), so the script can time exec to first frame. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

static void NoteFirstFrame(void) {
  static int noted = 0;
  if (noted) return;
  noted = 1;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* name = getenv("ZEK_PROBE_FILE");
  FILE* file = name ? fopen(name, "w") : NULL;
  if (file == NULL) return;
  fprintf(file, "%.6f\n", (double)now.tv_sec + now.tv_nsec / 1e9);
  fclose(file);
}

/* SDL's own routine: next in line when zek links SDL, else in the SDL that the window module
   loaded for itself. */
static void* RealRoutine(const char* name) {
  void* routine = dlsym(RTLD_NEXT, name);
  if (routine != NULL) return routine;
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  return sdl ? dlsym(sdl, name) : NULL;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  int (*real)(SDL_Window*) = (int (*)(SDL_Window*))RealRoutine("SDL_UpdateWindowSurface");
  const int result = real(window);
  NoteFirstFrame();
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  int (*real)(SDL_Window*, const SDL_Rect*, int) =
      (int (*)(SDL_Window*, const SDL_Rect*, int))RealRoutine("SDL_UpdateWindowSurfaceRects");
  const int result = real(window, rects, count);
  NoteFirstFrame();
  return result;
}
