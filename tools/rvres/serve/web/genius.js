// Genius groups: per group, one card per image name with each language's
// picture.
import {get} from './api.js';
import {el, go, query, show} from './dom.js';
import {picture} from './gallery.js';

export function mount(container, params, context) {
  const chosen = params.get('group') || '';

  async function refresh() {
    const {groups} = await get('/api/genius');
    if (groups.length === 0) {
      show(container, el('h2', {}, 'Genius groups'), el('p', {}, 'The project has no Genius group.'));
      return;
    }
    const group = groups.some((entry) => entry.name === chosen) ? chosen : groups[0].name;
    const select = el('select', {id: 'genius-group'},
      groups.map((entry) => el('option', {value: entry.name},
        `${entry.name} (${entry.images} image${entry.images === 1 ? '' : 's'})`)));
    select.value = group;
    select.addEventListener('change', () => go('genius', {group: select.value}));

    // One request per language; a name missing in a language shows so.
    const perLanguage = await Promise.all(context.languages.map((language) =>
      get(`/api/genius/images${query({group, lang: language.id, offset: 0, limit: 1000})}`)
        .then((data) => [language, new Map(data.rows.map((row) => [row.name, row]))])));
    const names = [...new Set(perLanguage.flatMap(([, rows]) => [...rows.keys()]))];
    const cards = names.map((name) => el('article', {class: 'card', role: 'listitem',
      dataset: {name}},
      el('h3', {}, name),
      el('div', {class: 'slots'}, perLanguage.map(([language, rows]) => {
        const row = rows.get(name);
        if (!row) {
          return el('div', {class: 'slot falls-back', dataset: {lang: language.id}},
            el('p', {class: 'fallback'}, el('strong', {}, language.name),
              el('span', {class: 'mark'}, 'no picture')));
        }
        return el('figure', {class: 'slot own', dataset: {lang: language.id}},
          picture({src: `/api/genius/content${query({group, name, lang: language.id})}`,
            file: row.file, viewable: row.viewable, alt: `${name} in ${language.name}`}),
          el('figcaption', {}, el('strong', {}, language.name), ` ${row.file}`));
      }))));
    show(container,
      el('h2', {}, 'Genius groups'),
      el('form', {class: 'toolbar', onsubmit: (event) => event.preventDefault()},
        el('label', {for: 'genius-group'}, 'Group'), select),
      el('div', {class: 'cards', role: 'list', 'aria-label': `Genius group ${group}`},
        cards.length ? cards : el('p', {}, 'The group has no image.')));
  }
  return {refresh};
}
