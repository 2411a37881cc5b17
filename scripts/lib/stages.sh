# Wall time of each stage of a script, printed when the script ends (also when a stage fails).
# Source it, then mark where each stage starts: `stage "build"`; `stage_end` closes the current one
# without opening another. A script started by another one that times its stages (STAVO_STAGE_LOG
# set) adds its stages to that script's table instead of printing its own.

_stage_name=""
_stage_start=0

_stage_close() {
  if [ -n "$_stage_name" ]; then
    local took=$((SECONDS - _stage_start))
    printf '  %-24s %3d:%02d  %s\n' "$_stage_name" $((took / 60)) $((took % 60)) "$1" >>"$STAVO_STAGE_LOG"
    _stage_name=""
  fi
}

stage() {
  _stage_close ""
  _stage_name=$1
  _stage_start=$SECONDS
}

stage_end() {
  _stage_close ""
}

_stages_on_exit() {
  local status=$?
  _stage_close "$([ "$status" = 0 ] || echo "failed (exit $status)")"
  if [ -n "${_stages_own_log:-}" ]; then
    echo
    echo "Stage times (minutes:seconds of wall time):"
    cat "$STAVO_STAGE_LOG"
    printf '  %-24s %3d:%02d\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
    rm -f "$STAVO_STAGE_LOG"
  fi
  return "$status"
}

if [ -z "${STAVO_STAGE_LOG:-}" ]; then
  STAVO_STAGE_LOG=$(mktemp)
  export STAVO_STAGE_LOG
  _stages_own_log=1
fi
trap _stages_on_exit EXIT
