#!/usr/bin/env bash
# A short visit through every screen, looked at where each one's composition must be:
#   tour.sh PROGRAM DISC WORKDIR
# Under E2E_SCALE=2 every check is on the composition drawn twice as large in the middle of the
# screen. Screenshots stay in WORKDIR/shots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
session_start "$1" "$2" "$3"

await "intro shows its sunset" intro 500 150 40 40 224 163 135 40 60
await "preface on its crimson background" preface 390 580 10 10 212 1 92 20 60
# The black around the composition: the screen's corners and the stage's margins.
check "the stage around the composition" preface -100 -80 20 20 0 0 0 4
click 390 580
await "the browser window" browser 390 580 10 10 12 27 24 16 30
click 718 192
await "鉴别要点: the viewer over the composition, its banner on top" viewer 40 10 300 60 73 93 136 30 30
click 630 53
await "返回 brings the browser window back" returned 390 580 10 10 12 27 24 16 20
click 716 402
await "退出: the credits' night sky" credits 100 100 100 100 14 20 45 16 30
click 700 550
session_finish 30
