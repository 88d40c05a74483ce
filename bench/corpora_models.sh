# The material models that measure the corpora of bench/corpora, for the
# benches that source this file (bench/classifier, bench/review).
#
# A training corpus is measured with a model that never saw it: trained
# leave one corpus out, on the other training corpora present, into
# $cache/models/without-CORPUS.tvm. The evaluation corpus is measured with
# the default model, which none of its pictures trained.
#
# A model is trained once and reused while its inputs stay the same: the
# stamp beside it (without-CORPUS.stamp) holds the corpora it was trained
# on, the size and time of each pair's archive and table, and the digest of
# the tarnvale binary that trained it. Any change trains it again.
#
# usage: source bench/corpora_models.sh; corpora_model CACHE TARNVALE CORPUS
#   (prints the model's path, progress on stderr)

corpora_training=(nexuiz openarena redeclipse supertuxkart torcs)
corpora_evaluation=(minetest)
corpora_default_model=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../data/material-model.tvm")

corpora_has_pair() { [ -f "$1/$2/pair/client_portal.dat" ] && [ -f "$1/$2/pair/labels.csv" ]; }

# What a leave-one-out model depends on, one line each.
corpora_model_stamp() {
  local cache=$1 tarnvale=$2
  shift 2
  echo "tarnvale $(sha256sum <"$tarnvale" | cut -d ' ' -f 1)"
  local corpus
  for corpus in "$@"; do
    (cd "$cache" && stat -c "%n %s %Y" "$corpus/pair/client_portal.dat" "$corpus/pair/labels.csv")
  done
}

# Trains $cache/models/without-CORPUS.tvm unless its stamp says it is current.
corpora_lopo_model() {
  local cache tarnvale held_out=$3
  cache=$(realpath "$1") tarnvale=$(realpath "$2")
  local sources=() corpus
  for corpus in "${corpora_training[@]}"; do
    [ "$corpus" != "$held_out" ] && corpora_has_pair "$cache" "$corpus" && sources+=("$corpus")
  done
  if [ ${#sources[@]} -eq 0 ]; then
    echo "bench: no training corpus besides $held_out in $cache" >&2
    return 1
  fi
  local model=$cache/models/without-$held_out.tvm
  local stamp=$cache/models/without-$held_out.stamp
  local wanted
  wanted=$(corpora_model_stamp "$cache" "$tarnvale" "${sources[@]}")
  if [ -f "$model" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    echo "$model"
    return 0
  fi

  echo "training without $held_out (${#sources[@]} corpora)..." >&2
  mkdir -p "$cache/models"
  # The stamp goes first and comes back last: a model without one is trained again.
  rm -f "$stamp"
  # Each table is linked under its corpus's name, which model train records
  # as the source's name (model info then tells the counts per corpus).
  local tables args=()
  tables=$(mktemp -d)
  for corpus in "${sources[@]}"; do
    ln -s "$(realpath "$cache/$corpus/pair/labels.csv")" "$tables/$corpus"
    args+=(--portal-dat "$(realpath "$cache/$corpus/pair/client_portal.dat")" --table "$corpus")
  done
  local status=0
  (cd "$tables" && "$tarnvale" model train "${args[@]}" --out "$model" --jobs "$(nproc)" >&2) || status=$?
  rm -rf "$tables"
  if [ $status -ne 0 ]; then
    echo "bench: training without $held_out failed" >&2
    return $status
  fi
  echo "$wanted" >"$stamp"
  echo "$model"
}

# The model that measures CORPUS.
corpora_model() {
  local cache=$1 tarnvale=$2 corpus=$3
  case " ${corpora_training[*]} " in
    *" $corpus "*) corpora_lopo_model "$cache" "$tarnvale" "$corpus" ;;
    *) echo "$corpora_default_model" ;;
  esac
}
