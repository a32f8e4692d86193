#!/usr/bin/env bash
# Rule: each layer compiles against its own folder and the layers below it
# only. Every row includes one header through a target's include root and
# says whether that must compile.
#   layers_test.sh <build dir> <compiler>
set -u
build=$(cd "$1" && pwd) cxx=$2
# Quoted includes look in the current folder first: stand where nothing is.
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
fail=0
# A refusal counts only when the compiler could not find the very header the
# row includes: a header found but failing further in (a Qt header missing,
# say) means the folder was on the include path after all.
row() {  # name target header expect(ok|refused)
    local name=$1 target=$2 header=$3 want=$4 got err
    if err=$(printf '#include "%s"\n' "$header" |
        "$cxx" -std=c++20 -fsyntax-only -x c++ -I "$build/layers/$target" - 2>&1); then got=ok
    elif grep -qF "$header: No such file or directory" <<<"$err"; then got=refused
    else got="an error about something else: $(grep -m1 error <<<"$err")"; fi
    if [ "$got" != "$want" ]; then echo "FAIL $name: $target including $header was $got"; fail=1
    else echo "ok   $name"; fi
}
row engine-alone            kd_engine  engine/scheduler.h        ok
row engine-sees-no-machine  kd_engine  machine/machine.h         refused
row engine-sees-no-model    kd_engine  model/model.h             refused
row engine-sees-no-stages   kd_engine  machine/stages.h          refused
row model-sees-no-engine    kd_model   engine/scheduler.h        refused
row machine-sees-engine     kd_machine engine/scheduler.h        ok
row machine-sees-model      kd_machine model/board.h             ok
row machine-sees-no-stats   kd_machine stats/game_log.h          refused
row stats-sees-machine      kd_stats   machine/machine.h         ok
row stats-sees-no-view      kd_stats   view/canvas.h             refused
row stats-sees-no-app       kd_stats   app/simulate.h            refused
row host-sees-cues          kd_sound   machine/cues.h            ok
row host-sees-no-model      kd_shell   model/model.h             refused
row sim-sees-stats          kd_sim     stats/game_log.h          ok
row sim-sees-no-view        kd_sim     view/window_app.h         refused
row sim-sees-no-host        kd_sim     host/sound/system_cues.h  refused
row sim-sees-no-record      kd_sim     record/recorder.h         refused
row sim-sees-progress       kd_sim     sim/progress.h            ok
row sim-sees-no-days        kd_sim     days/day.h                refused
row days-sees-sim           kd_days    sim/session.h             ok
row days-sees-no-view       kd_days    view/canvas.h             refused
row days-store-sees-no-view kd_days_store view/canvas.h          refused
row view-sees-days          kd_view    days/keeper.h             ok
row record-sees-progress    kd_record  sim/progress.h            ok
row kd-sees-no-record       kd         record/recorder.h         refused
row kd-record-sees-record   kd-record  record/recorder.h         ok
exit $fail
