// The review's pending edits: per surface, a category to set or the table's
// override to clear. They live in the browser's storage under the survey's
// key, so that a reload (or a browser restart) finds them, and two surveys
// never mix.
(() => {
  'use strict';
  const sheet = (globalThis.contactSheet ??= {});

  // An edit sets a category (with the note a new line gets, when it has one)
  // or clears the table's override.
  const normalised = edit => (edit.clear ? { clear: true }
                              : typeof edit.note === 'string' && edit.note !== '' ? { category: edit.category, note: edit.note }
                                                                                   : { category: edit.category });

  class EditStore {
    // storage: a Web Storage (localStorage), or null where the browser gives
    //   none; then edits last as long as the page.
    // key: the survey's key.
    // overrides: {did: category} of the given table.
    // accepts(did, edit): whether a stored edit still fits the survey.
    constructor(storage, key, overrides, accepts) {
      this.storage = storage;
      this.key = `tarnvale.review.${key}`;
      this.overrides = overrides;
      this.edits = {};
      this.kept = storage !== null;
      this.holding = false;
      for (const [did, edit] of Object.entries(this.read())) {
        if (accepts(did, edit)) this.edits[did] = normalised(edit);
      }
    }

    read() {
      try {
        const stored = JSON.parse(this.storage?.getItem(this.key) ?? '{}');
        return stored && typeof stored.edits === 'object' && stored.edits !== null ? stored.edits : {};
      } catch {
        return {};
      }
    }

    get count() { return Object.keys(this.edits).length; }
    get(did) { return this.edits[did]; }
    all() { return this.edits; }

    // Picks a category: a decision, also when it is the heuristic's own (it
    // confirms the heuristic, and the surfaces that look alike learn from
    // it). The table's own category is no edit.
    set(did, category, note) {
      if (this.overrides[did] === category) delete this.edits[did];
      else this.edits[did] = normalised({ category, note });
      this.save();
    }

    // Puts back an edit as it was before (undefined: none).
    restore(did, edit) {
      if (edit === undefined) delete this.edits[did];
      else this.edits[did] = edit;
      this.save();
    }

    // Runs many changes with one write to the storage.
    hold(changes) {
      this.holding = true;
      try {
        changes();
      } finally {
        this.holding = false;
        this.save();
      }
    }

    // Clears the override: drops the table's line, or forgets a category
    // picked for a surface the table does not name.
    clear(did) {
      if (did in this.overrides) this.edits[did] = { clear: true };
      else delete this.edits[did];
      this.save();
    }

    revert(did) {
      delete this.edits[did];
      this.save();
    }

    discard() {
      this.edits = {};
      this.save();
    }

    // False when the browser refused (storage full or switched off): the
    // page says so, since a reload would then lose the edits.
    save() {
      if (!this.storage || this.holding) return;
      try {
        if (this.count === 0) this.storage.removeItem(this.key);
        else this.storage.setItem(this.key, JSON.stringify({ edits: this.edits }));
        this.kept = true;
      } catch {
        this.kept = false;
      }
    }
  }

  sheet.EditStore = EditStore;
})();
