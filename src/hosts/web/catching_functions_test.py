#!/usr/bin/env python3
"""Checks catching_functions.py on a small program compiled as the page's is
(em++ -Oz -fexceptions): each function below is or is not named, as the ways
an exception of the program's own can reach it say.

  catching_functions_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

PROGRAM = r'''
#include <functional>
#include <stdexcept>
#include <string>

struct Ended {};                 // the program's own exception
struct Guard { ~Guard(); };      // a destructor to run on the way out
struct Request { double at; };
struct Note { int number; char mark; };
struct Host { virtual void Wait(const Request&) = 0; virtual ~Host(); };
struct Live : Host { void Wait(const Request&) override; };
struct Quiet { virtual void Tell(const Note&) = 0; virtual ~Quiet(); };
struct Log : Quiet { void Tell(const Note&) override; };

std::string text;
Host* host = nullptr;
Quiet* quiet = nullptr;
void (*pointer)(int) = nullptr;
void (*quietPointer)(long long) = nullptr;
std::function<void()> stored;

void Live::Wait(const Request& r) { if (r.at < 0) throw Ended{}; }
void Log::Tell(const Note& n) { text += std::to_string(n.number); }

#define KEEP extern "C" __attribute__((noinline, used))
KEEP void ThrowsThroughPointer(int n) { if (n > 1) throw Ended{}; }
KEEP void StopsWithPointer(long long) noexcept { host->Wait({1}); }
KEEP void TakeAddress() { pointer = ThrowsThroughPointer; quietPointer = StopsWithPointer; }
KEEP void StoreThrower() { stored = [] { throw Ended{}; }; }

KEEP void WaitsGuarded() { Guard g; host->Wait({1}); }
KEEP void TellsGuarded() { Guard g; quiet->Tell({1, 'x'}); }
KEEP void AppendsGuarded() { Guard g; text += "x"; }
KEEP void CallsPointerGuarded() { Guard g; pointer(2); }
KEEP void CallsStoredGuarded() { Guard g; stored(); }
KEEP void CatchesEnded() { try { host->Wait({0}); } catch (const Ended&) { text = "ended"; } }
KEEP void StopsEverything() noexcept { Guard g; host->Wait({1}); }
KEEP void CallsStopperGuarded() { Guard g; StopsEverything(); }
KEEP void CallsStopperPointerGuarded() { Guard g; quietPointer(3); }
KEEP void PassesOnWhatReachesIt() { try { text += "y"; } catch (...) { text.clear(); throw; } }
KEEP void CallsGuardedWaitGuarded() { Guard g; WaitsGuarded(); }
KEEP void RefusesGuarded(int n) { Guard g; if (n > 9) throw std::out_of_range("n"); text += "z"; }
KEEP void CallsRefuserGuarded() { Guard g; RefusesGuarded(3); }

int main() {
  try {
    WaitsGuarded();
  } catch (const Ended&) {
    return 1;
  }
  return 0;
}
'''

# Whether each function must keep exception handling, and why.
CASES = [
    ('WaitsGuarded', True, 'a virtual call that may throw the program\'s exception, with a destructor'),
    ('TellsGuarded', False, 'a virtual call of another signature than every thrower\'s (a reference to another type)'),
    ('AppendsGuarded', False, 'only the library\'s exceptions (out of memory) can pass'),
    ('CallsPointerGuarded', True, 'a call through a pointer that may hold a thrower'),
    ('CallsStoredGuarded', True, 'a std::function that may hold a thrower'),
    ('CatchesEnded', True, 'it catches'),
    ('StopsEverything', True, 'noexcept, so what reaches it must stop it (std::terminate)'),
    ('CallsStopperGuarded', False, 'nothing gets out of a noexcept function'),
    ('StopsWithPointer', True, 'noexcept, so what reaches it must stop it (std::terminate)'),
    ('CallsStopperPointerGuarded', False, 'its pointer may hold only a noexcept function, out of which nothing gets'),
    ('PassesOnWhatReachesIt', False, 'it throws again only what the library threw'),
    ('CallsGuardedWaitGuarded', True, 'a direct call of a function the exception passes'),
    ('RefusesGuarded', False, 'it throws only the library\'s own type'),
    ('CallsRefuserGuarded', False, 'what it calls throws only the library\'s own type'),
    ('ThrowsThroughPointer', False, 'it throws, but has nothing to run on the way out'),
    ('main', True, 'it catches'),
]


def Run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def Main():
    if len(sys.argv) != 2:
        sys.exit('usage: catching_functions_test.py SOURCE_DIR')
    script = os.path.join(sys.argv[1], 'src', 'hosts', 'web', 'catching_functions.py')
    failures = []
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, 'program.cpp')
        module = os.path.join(work, 'program.ll')
        names = os.path.join(work, 'names.txt')
        with open(source, 'w') as out:
            out.write(PROGRAM)
        compiled = Run(['em++', '-std=c++20', '-Oz', '-fexceptions', '-S', '-emit-llvm', source, '-o', module])
        if compiled.returncode != 0:
            sys.exit('FAIL: em++ could not compile the test program:\n' + compiled.stderr)
        listed = Run([sys.executable, script, module, names])
        if listed.returncode != 0:
            sys.exit('FAIL: catching_functions.py failed:\n' + listed.stderr)
        named = set(open(names).read().split())
        for name, keeps, why in CASES:
            if (name in named) != keeps:
                failures.append(f'{name} {"not named" if keeps else "named"}, but {why}')

        # A module with no throw of the program's own is refused with one line,
        # never answered with an empty list (which would turn catching off everywhere).
        with open(source, 'w') as out:
            out.write('#include <string>\nstd::string s;\nint main() { s += "x"; return 0; }\n')
        Run(['em++', '-Oz', '-fexceptions', '-S', '-emit-llvm', source, '-o', module])
        refused = Run([sys.executable, script, module, names])
        lines = refused.stderr.strip().split('\n')
        if refused.returncode == 0 or len(lines) != 1 or 'no throw' not in lines[0]:
            failures.append(f'a module without the program\'s throws: status {refused.returncode}, said {refused.stderr!r}')
    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        sys.exit(1)
    print(f'catching functions: {len(CASES)} functions as expected')


if __name__ == '__main__':
    Main()
