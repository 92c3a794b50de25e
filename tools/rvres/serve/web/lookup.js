// "As language …": what a host shows for a name in each language, and
// whether the language's own item or the neutral one answers.
import {get} from './api.js';
import {el, query, show} from './dom.js';
import {failure} from './notices.js';

const kinds = [['text', 'Text'], ['image', 'Image'], ['file', 'File']];

export function mount(container, params) {
  const kind = el('select', {id: 'lookup-kind'},
    kinds.map(([id, label]) => el('option', {value: id}, label)));
  kind.value = kinds.some(([id]) => id === params.get('kind')) ? params.get('kind') : 'text';
  const name = el('input', {type: 'text', id: 'lookup-name', value: params.get('name') || '',
    required: true});
  const answers = el('div', {class: 'scroll', 'aria-live': 'polite'});

  show(container,
    el('h2', {}, 'As language …'),
    el('form', {class: 'toolbar', onsubmit: (event) => {
      event.preventDefault();
      history.replaceState(null, '', `#lookup${query({kind: kind.value, name: name.value})}`);
      refresh().catch((error) => failure(`looking up "${name.value}"`, error));
    }},
    el('label', {for: 'lookup-kind'}, 'Kind'), kind,
    el('label', {for: 'lookup-name'}, 'Name'), name,
    el('button', {type: 'submit'}, 'Look up')),
    answers);

  function shownValue(answer) {
    if (!answer.found) return el('span', {class: 'mark'}, 'not found');
    if (kind.value === 'text') return answer.value;
    const file = el('code', {}, answer.file);
    if (kind.value !== 'image') return file;
    const own = answer.from === 'own';
    return [el('img', {class: 'thumbnail', alt: '', src: `/api/images/content${query({
      name: name.value, lang: own ? answer.lang : ''})}`}), ' ', file];
  }

  async function refresh() {
    if (!name.value) {
      show(answers, el('p', {}, 'Type a name to see what each language shows for it.'));
      return;
    }
    const data = await get(`/api/lookup${query({kind: kind.value, name: name.value})}`);
    show(answers, el('table', {class: 'lookup'},
      el('thead', {}, el('tr', {}, el('th', {scope: 'col'}, 'Language'),
        el('th', {scope: 'col'}, 'Shows'), el('th', {scope: 'col'}, 'From'))),
      el('tbody', {}, data.answers.map((answer) => el('tr', {dataset: {lang: answer.lang}},
        el('th', {scope: 'row'}, `${answer.name} (${answer.lang})`),
        el('td', {}, shownValue(answer)),
        el('td', {}, answer.found ? (answer.from === 'own' ? 'its own' : 'neutral (falls back)')
          : '—'))))));
  }
  return {refresh};
}
