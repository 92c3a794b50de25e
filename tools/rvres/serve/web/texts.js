// Texts: one row per text of the string table, one column per language. The
// grid is one tab stop; the arrow keys, Home, End, Page Up and Page Down move
// in it, Enter (or F2) edits a translation, Enter saves it at once and Escape
// leaves it as it was. Paging and filters are the server's, so a large string
// table costs one page per request.
//
// The grid is drawn anew after every change, its own or another program's.
// The focus stays with its text and language across a redraw, a redraw that
// arrives during an edit waits for the edit's end, and the keys typed while a
// translation is being saved move in the grid drawn after the save.
import {get, remove, send} from './api.js';
import {confirm} from './dialog.js';
import {el, query, show} from './dom.js';
import {failure, info} from './notices.js';

const pageSize = 100;
const fixedColumns = 3;  // text, count, fixed; the languages follow, then removal

export function mount(container, params, context) {
  const state = {
    offset: Number(params.get('offset')) || 0,
    q: params.get('q') || '',
    untranslated: params.get('untranslated') || '',
    data: null,
    // The active cell; its text keeps it when the rows change.
    active: {row: 0, column: fixedColumns, text: null},
    editing: null,  // {input, row, language, original}
    pendingKeys: [],  // typed while a translation was being saved
  };

  const search = el('input', {type: 'search', id: 'text-search', value: state.q,
    placeholder: 'part of a text'});
  const filter = el('select', {id: 'text-untranslated'});
  const status = el('span', {class: 'page-status', 'aria-live': 'polite'});
  const previous = el('button', {type: 'button', onclick: () => page(-1)}, 'Previous page');
  const next = el('button', {type: 'button', onclick: () => page(1)}, 'Next page');
  const newText = el('input', {type: 'text', id: 'new-text', required: true});
  const newFixed = el('input', {type: 'checkbox', id: 'new-fixed'});
  const table = el('table', {class: 'grid', role: 'grid', 'aria-label': 'Texts and translations'});
  table.addEventListener('keydown', onKey);
  table.addEventListener('focusin', onFocus);
  table.addEventListener('dblclick', (event) => {
    const cell = event.target.closest('td');
    if (cell && cell.dataset.lang) startEdit(cell);
  });

  let searchTimer = 0;
  search.addEventListener('input', () => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => {
      state.q = search.value;
      state.offset = 0;
      refresh();
    }, 250);
  });
  filter.addEventListener('change', () => {
    state.untranslated = filter.value;
    state.offset = 0;
    refresh();
  });

  show(container,
    el('h2', {}, 'Texts'),
    el('form', {class: 'toolbar', role: 'search', onsubmit: (event) => event.preventDefault()},
      el('label', {for: 'text-search'}, 'Search'), search,
      el('label', {for: 'text-untranslated'}, 'Untranslated in'), filter),
    el('form', {class: 'toolbar', onsubmit: addText},
      el('label', {for: 'new-text'}, 'New text'), newText,
      el('label', {class: 'check', for: 'new-fixed'}, newFixed, 'fixed'),
      el('button', {type: 'submit'}, 'Add text')),
    el('p', {class: 'hint', id: 'grid-help'},
      'Arrow keys move between cells, Enter edits a translation and saves it, Escape cancels.'),
    el('nav', {class: 'pager', 'aria-label': 'Pages of texts'}, previous, status, next),
    el('div', {class: 'scroll'}, table));
  table.setAttribute('aria-describedby', 'grid-help');

  function fillFilter(languages) {
    const chosen = state.untranslated;
    show(filter, el('option', {value: ''}, 'any language (all texts)'),
      languages.map((language) => el('option', {value: language.id}, language.name)));
    filter.value = chosen;
  }

  function keepInAddress() {
    const text = query({q: state.q, untranslated: state.untranslated,
      offset: state.offset || ''});
    history.replaceState(null, '', `#texts${text}`);
  }

  async function refresh() {
    if (state.editing) return;
    const address = () => `/api/texts${query({offset: state.offset, limit: pageSize,
      untranslated: state.untranslated, q: state.q})}`;
    let data = await get(address());
    if (data.total > 0 && state.offset >= data.total) {
      state.offset = Math.floor((data.total - 1) / pageSize) * pageSize;
      data = await get(address());
    }
    // An edit begun while the page was asked for keeps its editor: the end of
    // the edit asks again.
    if (state.editing) return;
    state.data = data;
    keepInAddress();
    fillFilter(data.languages.length ? data.languages : context.languages);
    render();
  }

  function render() {
    const {data} = state;
    const hadFocus = table.contains(document.activeElement);
    const first = data.total === 0 ? 0 : state.offset + 1;
    const last = state.offset + data.rows.length;
    status.textContent = data.total === 0 ? 'no text' : `texts ${first}–${last} of ${data.total}`;
    previous.disabled = state.offset === 0;
    next.disabled = last >= data.total;
    table.setAttribute('aria-rowcount', String(data.total + 1));
    const head = el('tr', {},
      el('th', {scope: 'col'}, 'Text'), el('th', {scope: 'col'}, 'Count'),
      el('th', {scope: 'col'}, 'Fixed'),
      data.languages.map((language) => el('th', {scope: 'col', dataset: {lang: language.id}},
        language.name)),
      el('th', {scope: 'col'}, el('span', {class: 'visually-hidden'}, 'Remove')));
    const body = data.rows.map((row, index) => el('tr',
      {dataset: {text: row.text}, 'aria-rowindex': state.offset + index + 2},
      el('td', {class: 'text'}, row.text),
      el('td', {class: 'number'}, String(row.count)),
      el('td', {}, row.fixed ? 'fixed' : ''),
      data.languages.map((language) => translationCell(row, language)),
      el('td', {}, el('button', {type: 'button', class: 'small', tabindex: -1,
        'aria-label': `Remove "${row.text}"`, onclick: () => removeText(row)}, 'Remove'))));
    table.replaceChildren(el('thead', {}, head), el('tbody', {}, body));
    if (data.rows.length === 0) {
      table.append(el('tbody', {}, el('tr', {}, el('td', {colspan: fixedColumns +
        data.languages.length + 1}, 'No text matches.'))));
    }
    const rows = data.rows.length;
    const same = data.rows.findIndex((row) => row.text === state.active.text);
    const row = same >= 0 ? same : Math.min(state.active.row, Math.max(rows - 1, 0));
    activate(row, Math.min(state.active.column, columnCount() - 1), hadFocus);
  }

  function translationCell(row, language) {
    const value = row.translations[String(language.id)];
    const cell = el('td', {dataset: {lang: language.id},
      'aria-label': value == null ? `${language.name}: untranslated` : undefined});
    if (value == null) {
      cell.classList.add('untranslated');
      cell.append(el('span', {class: 'mark', 'aria-hidden': 'true'}, 'untranslated'));
    } else {
      cell.classList.add('translated');
      cell.textContent = value;
    }
    return cell;
  }

  function columnCount() {
    return fixedColumns + state.data.languages.length + 1;
  }

  function cellAt(row, column) {
    const line = table.tBodies[0] && table.tBodies[0].rows[row];
    return line && line.dataset.text !== undefined ? line.cells[column] : null;
  }

  // The element that takes the focus for a cell: its button, or the cell.
  function focusTarget(cell) {
    return cell.querySelector('button') || cell;
  }

  // The grid keeps one cell in the tab order: the active one.
  function activate(row, column, focus) {
    for (const element of table.querySelectorAll('[tabindex="0"]')) element.tabIndex = -1;
    const cell = cellAt(row, column);
    if (!cell) {
      table.tabIndex = 0;
      return;
    }
    table.removeAttribute('tabindex');
    state.active = {row, column, text: state.data.rows[row].text};
    const target = focusTarget(cell);
    target.tabIndex = 0;
    if (focus) target.focus();
  }

  function position(element) {
    const cell = element.closest('td');
    if (!cell || cell.parentElement.dataset.text === undefined) return null;
    return {row: cell.parentElement.sectionRowIndex, column: cell.cellIndex, cell};
  }

  function onFocus(event) {
    const at = position(event.target);
    if (at && !state.editing) activate(at.row, at.column, false);
  }

  function onKey(event) {
    if (state.editing || !state.data) return;
    const at = position(event.target);
    if (at && move(at, event.key, event.ctrlKey)) event.preventDefault();
  }

  // Does what key does in the grid from the cell at; true iff it was a key
  // of the grid.
  function move(at, key, ctrlKey) {
    const rows = state.data.rows.length;
    const last = columnCount() - 1;
    let {row, column} = at;
    switch (key) {
      case 'ArrowUp': row = Math.max(row - 1, 0); break;
      case 'ArrowDown': row = Math.min(row + 1, rows - 1); break;
      case 'ArrowLeft': column = Math.max(column - 1, 0); break;
      case 'ArrowRight': column = Math.min(column + 1, last); break;
      case 'Home': column = 0; if (ctrlKey) row = 0; break;
      case 'End': column = last; if (ctrlKey) row = rows - 1; break;
      case 'PageDown': page(1); return true;
      case 'PageUp': page(-1); return true;
      case 'Enter':
      case 'F2':
        if (!at.cell.dataset.lang) return false;
        startEdit(at.cell);
        return true;
      default: return false;
    }
    activate(row, column, true);
    return true;
  }

  // The keys typed during a save, in the grid as it is drawn now.
  function replayPendingKeys() {
    for (const {key, ctrlKey} of state.pendingKeys.splice(0)) {
      const at = position(document.activeElement);
      if (state.editing || !at) break;
      move(at, key, ctrlKey);
    }
  }

  function page(step) {
    const offset = state.offset + step * pageSize;
    if (offset < 0 || offset >= state.data.total) return;
    state.offset = offset;
    state.active = {...state.active, row: 0, text: null};
    refresh().then(() => activate(0, state.active.column, true))
      .catch((error) => failure('loading the texts', error));
  }

  function startEdit(cell) {
    const row = state.data.rows[cell.parentElement.sectionRowIndex];
    const language = state.data.languages.find((entry) => String(entry.id) === cell.dataset.lang);
    const original = row.translations[cell.dataset.lang] ?? '';
    const input = el('input', {type: 'text', class: 'cell-editor', value: original,
      'aria-label': `${language.name} translation of "${row.text}"`});
    state.editing = {input, row, language, cell, original, done: false};
    cell.replaceChildren(input);
    cell.classList.add('editing');
    input.addEventListener('keydown', (event) => {
      if (state.editing && state.editing.done) {
        // Saving: the grid takes the key once it is drawn again; Tab still
        // leaves the grid.
        if (event.key === 'Tab') return;
        event.preventDefault();
        state.pendingKeys.push({key: event.key, ctrlKey: event.ctrlKey});
      } else if (event.key === 'Enter') {
        event.preventDefault();
        finishEdit(true);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        finishEdit(false);
      }
    });
    input.addEventListener('blur', () => finishEdit(input.value !== original));
    input.focus();
    input.select();
  }

  async function finishEdit(save) {
    const editing = state.editing;
    if (!editing || editing.done) return;
    editing.done = true;
    const {row, language, input, original} = editing;
    const value = input.value;
    const key = String(language.id);
    if (save && value !== original) {
      // Read-only rather than disabled: the editor keeps the focus, and with
      // it the keys typed until the grid is drawn again.
      input.readOnly = true;
      try {
        await send('PUT', '/api/texts/translation', {text: row.text, lang: language.id,
          translation: value});
        row.translations[key] = value === '' ? null : value;
      } catch (error) {
        failure(`saving the ${language.name} translation of "${row.text}"`, error);
      }
    }
    // The editor keeps the focus during the save unless someone moved it.
    const keepFocus = document.activeElement === input;
    state.editing = null;
    render();
    if (keepFocus) {
      activate(state.active.row, state.active.column, true);
      replayPendingKeys();
    }
    state.pendingKeys = [];
    // A change by anyone during the edit is shown now.
    refresh().catch((error) => failure('loading the texts', error));
  }

  async function addText(event) {
    event.preventDefault();
    const text = newText.value;
    if (!text) return;
    try {
      const result = await send('POST', '/api/texts', {text, fixed: newFixed.checked ? 1 : 0});
      info(result.added === false
        ? `"${result.text}" was there already; it now counts ${result.count}.`
        : `Added the text "${result.text || text}".`);
      newText.value = '';
      await refresh();
    } catch (error) {
      failure(`adding the text "${text}"`, error);
    }
  }

  async function removeText(row) {
    const translated = state.data.languages.filter(
      (language) => row.translations[String(language.id)] != null);
    const body = translated.length === 0
      ? [el('p', {}, 'It has no translation.')]
      : [el('p', {}, 'Its translations go with it:'), el('ul', {class: 'cascade'},
        translated.map((language) => el('li', {},
          `${language.name}: ${row.translations[String(language.id)]}`)))];
    if (!(await confirm(`Remove the text "${row.text}"?`, body))) return;
    try {
      const result = await remove(`/api/texts${query({text: row.text})}`);
      info(`Removed the text "${row.text}" and ${result.removedTranslations} translation(s).`);
      await refresh();
    } catch (error) {
      failure(`removing the text "${row.text}"`, error);
    }
  }

  return {refresh, busy: () => state.editing !== null};
}
