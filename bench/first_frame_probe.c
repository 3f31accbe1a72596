/* Loaded into zek by bench/window_start.sh: for each of the first pictures sent to the display
   (SDL's surface update returns after the X server has it), appends a line to the file named by
   ZEK_PROBE_FILE: the monotonic clock in seconds and the window's size then, so the script can time
   exec to the first frame and to the first frame at the size the window keeps. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

enum { notedFrames = 40 };

/* SDL's own routine: next in line when zek links SDL, else in the SDL that the window module
   loaded for itself. */
static void* RealRoutine(const char* name) {
  void* routine = dlsym(RTLD_NEXT, name);
  if (routine != NULL) return routine;
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  return sdl ? dlsym(sdl, name) : NULL;
}

static void NoteFrame(SDL_Window* window) {
  static int noted = 0;
  if (noted >= notedFrames) return;
  ++noted;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  int width = 0, height = 0;
  void (*size)(SDL_Window*, int*, int*) = (void (*)(SDL_Window*, int*, int*))RealRoutine("SDL_GetWindowSize");
  if (size != NULL) size(window, &width, &height);
  const char* name = getenv("ZEK_PROBE_FILE");
  FILE* file = name ? fopen(name, "a") : NULL;
  if (file == NULL) return;
  fprintf(file, "%.6f %d %d\n", (double)now.tv_sec + now.tv_nsec / 1e9, width, height);
  fclose(file);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  int (*real)(SDL_Window*) = (int (*)(SDL_Window*))RealRoutine("SDL_UpdateWindowSurface");
  const int result = real(window);
  NoteFrame(window);
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  int (*real)(SDL_Window*, const SDL_Rect*, int) =
      (int (*)(SDL_Window*, const SDL_Rect*, int))RealRoutine("SDL_UpdateWindowSurfaceRects");
  const int result = real(window, rects, count);
  NoteFrame(window);
  return result;
}
