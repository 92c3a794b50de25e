// Overview: the project's languages, what it holds, how much of it each
// language translates, and how many problems check finds.
import {get} from './api.js';
import {el, languageLabel, pageLink, show} from './dom.js';

export function mount(container, params, context) {
  async function refresh() {
    const data = context.overview || (await get('/api/overview'));
    const counts = data.counts;
    const coverage = new Map(data.coverage.map((entry) => [entry.id, entry]));
    const rows = data.languages.map((language) => {
      const entry = coverage.get(language.id) || {translated: 0, total: 0};
      const percent = entry.total ? Math.round((100 * entry.translated) / entry.total) : 100;
      return el('tr', {dataset: {lang: language.id}},
        el('th', {scope: 'row'}, languageLabel(language)),
        el('td', {}, el('meter', {min: 0, max: Math.max(entry.total, 1), value: entry.translated,
          'aria-label': `${language.name}: ${percent} % translated`})),
        el('td', {class: 'number'}, `${entry.translated} of ${entry.total} (${percent} %)`),
        el('td', {}, el('a', {href: pageLink('texts', {untranslated: language.id})},
          `untranslated in ${language.name}`)));
    });
    const problems = data.problems === 0
      ? el('p', {class: 'ok'}, 'check finds no problem.')
      : el('p', {class: 'problems-found'}, el('a', {href: '#check'},
        `check finds ${data.problems} problem${data.problems === 1 ? '' : 's'}`));
    show(container,
      el('h2', {}, 'Overview'),
      el('dl', {class: 'counts'},
        ['texts', 'images', 'files', 'genius'].map((kind) => [
          el('dt', {}, kind === 'genius' ? 'Genius groups' : kind[0].toUpperCase() + kind.slice(1)),
          el('dd', {}, el('a', {href: `#${kind}`}, String(counts[kind])))])),
      problems,
      el('h3', {}, 'Translation coverage'),
      data.languages.length === 0
        ? el('p', {}, 'The project has no language yet.')
        : el('div', {class: 'scroll'}, el('table', {class: 'coverage'},
          el('thead', {}, el('tr', {},
            el('th', {scope: 'col'}, 'Language'), el('th', {scope: 'col'}, 'Coverage'),
            el('th', {scope: 'col'}, 'Translated'), el('th', {scope: 'col'}, 'Missing'))),
          el('tbody', {}, rows))));
  }
  return {refresh};
}
