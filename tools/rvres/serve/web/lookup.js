// "As language …": what a host shows for a name in each language, and
// whether the language's own item or the neutral one answers.
import {get} from './api.js';
import {el, query, show} from './dom.js';
import {failure} from './notices.js';

const kinds = [['text', 'Text'], ['image', 'Image'], ['file', 'File'], ['genius', 'Genius image']];
const sources = {own: 'its own', neutral: 'neutral (falls back)', text: 'the text itself (untranslated)'};

export function mount(container, params) {
  const kind = el('select', {id: 'lookup-kind'},
    kinds.map(([id, label]) => el('option', {value: id}, label)));
  kind.value = kinds.some(([id]) => id === params.get('kind')) ? params.get('kind') : 'text';
  const group = el('select', {id: 'lookup-group'});
  const groupLabel = el('label', {for: 'lookup-group'}, 'Group');
  const name = el('input', {type: 'text', id: 'lookup-name', value: params.get('name') || '',
    required: true});
  const answers = el('div', {class: 'scroll', 'aria-live': 'polite'});
  const showGroup = () => {
    groupLabel.hidden = group.hidden = kind.value !== 'genius';
  };
  kind.addEventListener('change', showGroup);
  showGroup();

  show(container,
    el('h2', {}, 'As language …'),
    el('form', {class: 'toolbar', onsubmit: (event) => {
      event.preventDefault();
      history.replaceState(null, '', `#lookup${query(asked())}`);
      refresh().catch((error) => failure(`looking up "${name.value}"`, error));
    }},
    el('label', {for: 'lookup-kind'}, 'Kind'), kind, groupLabel, group,
    el('label', {for: 'lookup-name'}, 'Name'), name,
    el('button', {type: 'submit'}, 'Look up')),
    answers);

  function asked() {
    return {kind: kind.value, name: name.value,
      group: kind.value === 'genius' ? group.value : ''};
  }

  function shownValue(answer) {
    if (!answer.found) return el('span', {class: 'mark'}, 'not found');
    if (kind.value === 'text') return answer.value;
    const file = el('code', {}, answer.file);
    if (kind.value === 'file') return file;
    const own = answer.from === 'own';
    const src = kind.value === 'genius'
      ? `/api/genius/content${query({group: group.value, name: name.value, lang: answer.lang})}`
      : `/api/images/content${query({name: name.value, lang: own ? answer.lang : ''})}`;
    return [el('img', {class: 'thumbnail', alt: '', src}), ' ', file];
  }

  async function refresh() {
    const chosen = group.value || params.get('group') || '';
    const {groups} = await get('/api/genius');
    show(group, groups.map((entry) => el('option', {value: entry.name}, entry.name)));
    if (groups.some((entry) => entry.name === chosen)) group.value = chosen;
    if (!name.value) {
      show(answers, el('p', {}, 'Type a name to see what each language shows for it.'));
      return;
    }
    const data = await get(`/api/lookup${query(asked())}`);
    show(answers, el('table', {class: 'lookup'},
      el('thead', {}, el('tr', {}, el('th', {scope: 'col'}, 'Language'),
        el('th', {scope: 'col'}, 'Shows'), el('th', {scope: 'col'}, 'From'))),
      el('tbody', {}, data.answers.map((answer) => el('tr', {dataset: {lang: answer.lang}},
        el('th', {scope: 'row'}, `${answer.name} (${answer.lang})`),
        el('td', {}, shownValue(answer)),
        el('td', {}, answer.found ? sources[answer.from] || answer.from : '—'))))));
  }
  return {refresh};
}
